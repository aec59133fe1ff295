// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/platform/native_separators.hpp"

namespace platform {

std::u16string toNativeSeparators(std::u16string path) {
  return path;
}

} // namespace platform
