// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include "tests/support/scratch_directory.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

/// A test against the simulator: a scratch folder of its own with the scenario the simulator
/// reads and the trace it writes. How the simulator is told of them (the test program's own
/// environment, or that of a run of the tool) is the deriving fixture's.
class SimulatorTest : public ::testing::Test {
protected:
  explicit SimulatorTest(const std::string& prefix);
  ~SimulatorTest() override = default;
  SimulatorTest(const SimulatorTest&) = delete;
  SimulatorTest& operator=(const SimulatorTest&) = delete;

  const std::string& directory() const { return scratch_.path(); }
  /// The trace file, which the simulator creates at its first call.
  std::string tracePath() const { return directory() + "/trace.txt"; }
  /// Writes the scenario file and gives its path.
  std::string writeScenario(const std::string& text) const;
  /// Starts the trace afresh.
  void clearTrace() const;
  /// The trace so far, one call a line.
  std::vector<std::string> trace() const;
  /// Line `index` of that trace; a missing line fails the test, showing the whole trace.
  std::string traceLine(std::size_t index) const;
  /// The call names of the trace so far.
  std::vector<std::string> calls() const;
  /// Each call of the trace so far with the value of its field `name` ("CALL VALUE"; "CALL -"
  /// when it has none).
  std::vector<std::string> callsWithField(const std::string& name) const;

private:
  ScratchDirectory scratch_;
};
