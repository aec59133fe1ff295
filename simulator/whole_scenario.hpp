// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include "simulator/card/card_scenario.hpp"
#include "simulator/fingerprint/fingerprint_scenario.hpp"

namespace sim {

/// Both halves of a scenario. Each half of the simulator reads the whole file, so a key that
/// neither half knows, or a malformed value of either, makes both halves fail.
struct WholeScenario {
  CardScenario card;
  FingerprintScenario fingerprint;
};

/// The scenario of ENROLMENT_READER_SIM_SCENARIO, checked as a whole. Throws ScenarioError.
WholeScenario readWholeScenario();

} // namespace sim
