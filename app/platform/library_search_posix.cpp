// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/platform/library_search.hpp"

namespace platform {

// ELF loaders have no directories of the user to search: the loader's own search (its
// configuration, LD_LIBRARY_PATH, a library's run path) cannot be extended from inside the
// process, so --libdirs changes nothing here.
void addLibraryDirectory(const char16_t*) {}

} // namespace platform
