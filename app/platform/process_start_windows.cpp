// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/platform/process_start.hpp"

#include <windows.h>

namespace platform {

// A closed standard handle is never reused for another file, and a closed pipe makes the write
// fail without a signal. The loader's dialog for a vendor DLL it cannot find comes before main:
// only the mode the launching program passes on stops that one.
void prepareProcess() {
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

} // namespace platform
