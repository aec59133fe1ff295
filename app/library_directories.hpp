// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

class ParsedOptions;

/// Adds every directory of `--libdirs` (";"-separated, empty parts skipped) to the
/// process's library search, in the order given. Never fails.
void applyLibraryDirectories(const ParsedOptions& options);
