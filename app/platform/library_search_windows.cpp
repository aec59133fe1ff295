// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/platform/library_search.hpp"

#include <windows.h>

namespace platform {

void addLibraryDirectory(const char16_t* directory) {
  // The cookie is not kept: directories stay added until the process ends.
  static_cast<void>(AddDllDirectory(reinterpret_cast<PCWSTR>(directory)));
}

} // namespace platform
