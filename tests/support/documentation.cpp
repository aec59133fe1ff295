// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/support/documentation.hpp"

#include <algorithm>
#include <fstream>

// Reads a document below ENROLMENT_READER_SOURCE_DIR and cuts a fenced block out of its lines; a
// file that cannot be opened gives no lines.
std::vector<std::string> documentLines(const std::string& name) {
  std::ifstream file(std::string(ENROLMENT_READER_SOURCE_DIR) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> codeBlockAfter(const std::vector<std::string>& lines, const std::string& introduction) {
  auto line = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& text) { return text.rfind(introduction, 0) == 0; });
  // If no introduction was found, this search starts at the end and finds nothing, so one check
  // covers both cases.
  line = std::find_if(line, lines.end(), [](const std::string& text) { return text.rfind("```", 0) == 0; });
  if (line == lines.end()) {
    return {};
  }
  // Without a closing fence the block runs to the last line.
  const auto end =
      std::find_if(line + 1, lines.end(), [](const std::string& text) { return text.rfind("```", 0) == 0; });
  return std::vector<std::string>(line + 1, end);
}
