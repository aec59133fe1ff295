// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "simulator/whole_scenario.hpp"

namespace sim {

WholeScenario readWholeScenario() {
  const std::vector<ScenarioLine> lines = readScenario();
  return WholeScenario{cardScenario(lines), fingerprintScenario(lines)};
}

} // namespace sim
