// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <set>
#include <string>

/// The DLLs that the Windows image `file` names in its import table, lower-case. Throws
/// std::runtime_error for a file that is no PE image.
std::set<std::string> importedDlls(const std::filesystem::path& file);
