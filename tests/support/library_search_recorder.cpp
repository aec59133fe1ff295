// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/support/library_search_recorder.hpp"
#include "app/platform/library_search.hpp"

namespace platform {
namespace {

// Keeps the directories in one list for the whole program, created at first use; it outlives each
// test, so it must be cleared before a new recording.
std::vector<std::u16string>& recorded() {
  static std::vector<std::u16string> directories;
  return directories;
}

} // namespace

void addLibraryDirectory(const char16_t* directory) {
  // Copies the text, so the caller's buffer need not last.
  recorded().emplace_back(directory);
}

const std::vector<std::u16string>& recordedLibraryDirectories() {
  return recorded();
}

void clearRecordedLibraryDirectories() {
  recorded().clear();
}

} // namespace platform
