// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/platform/process_start.hpp"

namespace platform {

// A closed standard handle is never reused for another file, and a closed pipe makes the write
// fail without a signal.
void prepareProcess() {}

} // namespace platform
