// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/platform/native_separators.hpp"

#include <algorithm>

namespace platform {

std::u16string toNativeSeparators(std::u16string path) {
  std::replace(path.begin(), path.end(), u'/', u'\\');
  return path;
}

} // namespace platform
