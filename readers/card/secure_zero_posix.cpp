// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/card/secure_zero.hpp"

#include <string.h>

void secureZero(void* data, std::size_t size) noexcept {
  explicit_bzero(data, size);
}
