// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <vector>

/// The lines of a document of the project, named from the repository root ("docs/simulator.md").
std::vector<std::string> documentLines(const std::string& name);

/// The lines of the first fenced code block that follows the line beginning with `introduction`;
/// none when there is no such line or block.
std::vector<std::string> codeBlockAfter(const std::vector<std::string>& lines, const std::string& introduction);
