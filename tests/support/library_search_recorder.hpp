// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <vector>

/// A stand-in for the front end's library search, linked into a test program in place of the
/// system's: it keeps the directories handed to platform::addLibraryDirectory, in order.
namespace platform {

const std::vector<std::u16string>& recordedLibraryDirectories();
void clearRecordedLibraryDirectories();

} // namespace platform
