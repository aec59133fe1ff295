// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <vector>

/// The lines of a simulator trace file; none when it does not exist.
std::vector<std::string> traceLines(const std::string& path);

/// Line `index` of a trace; when there is none the test fails, showing the whole trace, and the
/// line is empty.
std::string traceLine(const std::vector<std::string>& lines, std::size_t index);

/// The call name that begins each trace line.
std::vector<std::string> callNames(const std::vector<std::string>& lines);
