#pragma once

#include "tests/support/scratch_directory.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

/// A test of a driver or of the simulator in process: the simulator libraries are linked into the
/// test program itself, configured through a scenario file and traced into a file of a scratch
/// folder.
class DriverTest : public ::testing::Test {
protected:
  DriverTest();
  ~DriverTest() override;
  DriverTest(const DriverTest&) = delete;
  DriverTest& operator=(const DriverTest&) = delete;

  /// Writes the scenario that the simulator reads from the next SDK start (card) or open
  /// (fingerprint) on.
  void scenario(const std::string& text);
  /// Starts the trace afresh.
  void clearTrace();
  /// The trace so far, one call a line.
  std::vector<std::string> trace() const;
  /// Line `index` of that trace; a missing line fails the test, showing the whole trace.
  std::string traceLine(std::size_t index) const;
  /// The call names of the trace so far.
  std::vector<std::string> calls() const;

private:
  ScratchDirectory scratch_;
  std::string directory_;
};
