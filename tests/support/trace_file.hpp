#pragma once

#include <string>
#include <vector>

/// The lines of a simulator trace file; none when it does not exist.
std::vector<std::string> traceLines(const std::string& path);

/// The call name that begins each trace line.
std::vector<std::string> callNames(const std::vector<std::string>& lines);
