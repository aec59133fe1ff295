// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "simulator/common/wait.hpp"

#include <cerrno>
#include <ctime>

namespace sim {

void waitMilliseconds(std::uint32_t milliseconds) {
  timespec remaining{static_cast<std::time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal that interrupts the wait does not shorten it.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

} // namespace sim
