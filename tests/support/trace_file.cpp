// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/support/trace_file.hpp"

#include <fstream>
#include <gtest/gtest.h>

// Reads a trace file and takes call names or single lines from it; a missing file gives an empty
// list, because the stream then yields no lines.
std::vector<std::string> traceLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> callNames(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  names.reserve(lines.size());
  for (const std::string& line : lines) {
    // A line without a space is kept whole, since substr accepts npos as its length.
    names.push_back(line.substr(0, line.find(' ')));
  }
  return names;
}

std::string traceLine(const std::vector<std::string>& lines, std::size_t index) {
  if (index < lines.size()) {
    return lines[index];
  }
  std::string shown;
  for (const std::string& line : lines) {
    shown += "\n  " + line;
  }
  ADD_FAILURE() << "the trace has no line " << index << "; it holds " << lines.size() << " lines:" << shown;
  // ADD_FAILURE marks the test as failed but does not end it, so the caller goes on with an empty
  // line.
  return "";
}
