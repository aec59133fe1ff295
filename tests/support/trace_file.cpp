#include "tests/support/trace_file.hpp"

#include <fstream>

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
    names.push_back(line.substr(0, line.find(' ')));
  }
  return names;
}
