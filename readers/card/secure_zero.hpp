// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>

/// Sets `size` bytes at `data` to zero with a store the optimiser may not remove, even when the
/// bytes are never read again: for secrets, once they are no longer needed.
void secureZero(void* data, std::size_t size) noexcept;
