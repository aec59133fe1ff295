// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/driver/driver_fixture.hpp"

#include <cstdlib>

// Points the simulator in the test program at the trace and scenario files through environment
// variables, first dropping inherited scenario and login settings so that a test starts from the
// defaults.
DriverTest::DriverTest() : SimulatorTest("enrolment-reader-driver") {
  setenv("ENROLMENT_READER_SIM_TRACE", tracePath().c_str(), 1);
  unsetenv("ENROLMENT_READER_SIM_SCENARIO");
  unsetenv("ENROLMENT_READER_CARD_USER");
  unsetenv("ENROLMENT_READER_CARD_PASSWORD");
}

DriverTest::~DriverTest() {
  unsetenv("ENROLMENT_READER_SIM_TRACE");
  unsetenv("ENROLMENT_READER_SIM_SCENARIO");
}

void DriverTest::scenario(const std::string& text) {
  setenv("ENROLMENT_READER_SIM_SCENARIO", writeScenario(text).c_str(), 1);
}
