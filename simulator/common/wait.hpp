// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>

namespace sim {

/// Blocks the calling thread for `milliseconds`, as a device does while it waits for a card or
/// a finger.
void waitMilliseconds(std::uint32_t milliseconds);

} // namespace sim
