// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/library_directories.hpp"
#include "app/options.hpp"
#include "tests/support/argument_vector.hpp"
#include "tests/support/library_search_recorder.hpp"

#include <gtest/gtest.h>

namespace {

// Passes a command line through the option parser and applyLibraryDirectories, then returns what
// reached the recorder in place of the system's library search. The recorder's list is shared by
// all tests, so it is cleared before each run, and the result is a copy that a later run cannot
// change.
std::vector<std::u16string> added(std::vector<std::string> words) {
  ArgumentVector commandLine = toolCommandLine(std::move(words));
  platform::clearRecordedLibraryDirectories();
  applyLibraryDirectories(ParsedOptions(commandLine.count(), commandLine.data(), optionTable()));
  return platform::recordedLibraryDirectories();
}

} // namespace

// Both the doubled semicolon and the one at the end produce an empty part.
TEST(LibraryDirectories, PartsAreAddedInOrderWithEmptyPartsSkipped) {
  // Only Windows turns "/" into "\"; elsewhere the native separator is "/" already.
  EXPECT_EQ(added({"--libdirs", "C:/sdk/bin;;D:\\lib;"}), (std::vector<std::u16string>{u"C:/sdk/bin", u"D:\\lib"}));
}

TEST(LibraryDirectories, BlanksAreKept) {
  EXPECT_EQ(added({"-d", " C:/a ; b"}), (std::vector<std::u16string>{u" C:/a ", u" b"}));
}

// Covers a missing option, a value of separators alone and an empty value.
TEST(LibraryDirectories, NothingIsAddedWithoutDirectories) {
  EXPECT_TRUE(added({}).empty());
  EXPECT_TRUE(added({"--libdirs", ";;;"}).empty());
  EXPECT_TRUE(added({"--libdirs", ""}).empty());
}

// C3 A9 becomes the single unit U+00E9, while the four bytes F0 9F 94 91 become the surrogate pair
// D83D DD11.
TEST(LibraryDirectories, TextIsHandedOverAsUtf16) {
  EXPECT_EQ(added({"-d", "/opt/\xC3\xA9t\xC3\xA9;/x\xF0\x9F\x94\x91"}),
            (std::vector<std::u16string>{u"/opt/été", u"/x\U0001F511"}));
}
