// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// One input is one scenario file, read by both halves of the simulator.
#include "simulator/card/card_scenario.hpp"
#include "simulator/fingerprint/fingerprint_scenario.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const std::vector<sim::ScenarioLine> lines = sim::parseScenario(text, "scenario fuzz");
    sim::cardScenario(lines);
    sim::fingerprintScenario(lines);
  } catch (const sim::ScenarioError&) {
    // A malformed scenario is refused; that is the parser's answer, not a fault.
  }
  return 0;
}
