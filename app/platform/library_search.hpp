// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

/// The one operating-system service of the front end: extending the process's library search.
/// Windows adds the directory for AddDllDirectory's searches; ELF systems have no such search,
/// and there the call does nothing. Tests link a recorder in its place.
namespace platform {

/// Adds `directory` (zero-terminated UTF-16) to the directories that later library loads asking
/// for the user directories search. A directory the system refuses is ignored.
void addLibraryDirectory(const char16_t* directory);

} // namespace platform
