// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/support/simulator_test.hpp"
#include "tests/support/trace_file.hpp"

#include <filesystem>
#include <fstream>

// Keeps the scenario and the trace in one scratch folder that lasts as long as the fixture. Each
// question reads the trace file again, so its answer covers the calls made up to then.
SimulatorTest::SimulatorTest(const std::string& prefix) : scratch_(prefix) {}

std::string SimulatorTest::writeScenario(const std::string& text) const {
  std::string path = directory() + "/scenario.txt";
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void SimulatorTest::clearTrace() const {
  std::error_code ignored;
  std::filesystem::remove(tracePath(), ignored);
}

std::vector<std::string> SimulatorTest::trace() const {
  return traceLines(tracePath());
}

std::string SimulatorTest::traceLine(std::size_t index) const {
  // The leading :: selects the free function; the plain name would find this member.
  return ::traceLine(trace(), index);
}

std::vector<std::string> SimulatorTest::calls() const {
  return callNames(trace());
}

std::vector<std::string> SimulatorTest::callsWithField(const std::string& name) const {
  std::vector<std::string> calls;
  // The space and "=" prevent partial matches: "template" finds template=set but not
  // template_zero=no.
  const std::string key = " " + name + "=";
  for (const std::string& line : trace()) {
    std::string value = "-";
    const std::size_t field = line.find(key);
    if (field != std::string::npos) {
      const std::size_t start = field + key.size();
      // For a last field find gives npos, and substr then takes the rest of the line.
      value = line.substr(start, line.find(' ', start) - start);
    }
    calls.push_back(line.substr(0, line.find(' ')) + " " + value);
  }
  return calls;
}
