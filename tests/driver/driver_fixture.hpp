// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include "tests/support/simulator_test.hpp"

#include <string>

/// A test of a driver or of the simulator in process: the simulator libraries are linked into the
/// test program itself and read the scenario and trace files from its environment.
class DriverTest : public SimulatorTest {
protected:
  DriverTest();
  ~DriverTest() override;
  DriverTest(const DriverTest&) = delete;
  DriverTest& operator=(const DriverTest&) = delete;

  /// Writes the scenario that the simulator reads from the next SDK start (card) or open
  /// (fingerprint) on.
  void scenario(const std::string& text);
};
