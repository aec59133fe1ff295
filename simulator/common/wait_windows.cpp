// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "simulator/common/wait.hpp"

#include <windows.h>

namespace sim {

void waitMilliseconds(std::uint32_t milliseconds) {
  Sleep(milliseconds);
}

} // namespace sim
