// docs/simulator.md is what an integrator writes scenarios from: its keys and examples must be
// the simulator's.
#include "simulator/card/card_scenario.hpp"
#include "simulator/fingerprint/fingerprint_scenario.hpp"
#include "tests/support/documentation.hpp"
#include "tests/support/failure_message.hpp"

#include <gmock/gmock.h>
#include <regex>

namespace {

/// What both halves of the simulator say of a scenario: "no failure" or the fault.
std::string problem(const std::string& text) {
  return failureMessage([&] {
    const std::vector<sim::ScenarioLine> lines = sim::parseScenario(text, "scenario doc");
    sim::cardScenario(lines);
    sim::fingerprintScenario(lines);
  });
}

/// The keys of the scenario tables: the first word of each text in backticks in the first
/// column of the rows under "### Card readers" and "### Fingerprint modules".
std::vector<std::string> documentedKeys() {
  std::vector<std::string> keys;
  bool inKeyTables = false;
  const std::regex key("`([a-z_]+)[^`]*`");
  for (const std::string& line : documentLines("docs/simulator.md")) {
    if (line.rfind("### ", 0) == 0) {
      inKeyTables = line == "### Card readers" || line == "### Fingerprint modules";
    } else if (inKeyTables && line.rfind("| `", 0) == 0) {
      const std::string firstCell = line.substr(0, line.find(" |", 2));
      for (std::sregex_iterator match(firstCell.begin(), firstCell.end(), key), end; match != end; ++match) {
        keys.push_back((*match)[1]);
      }
    }
  }
  return keys;
}

} // namespace

TEST(SimulatorDocumentation, EveryDocumentedKeyIsOneTheSimulatorKnows) {
  const std::vector<std::string> keys = documentedKeys();
  EXPECT_THAT(keys, ::testing::IsSupersetOf({"device", "no_devices", "fail", "error_code", "no_device_error_text",
                                             "user", "password", "delay", "fpm_open", "fpm_template_fill"}));
  ASSERT_THAT(problem("colour\n"), ::testing::HasSubstr("unknown key 'colour'"));
  for (const std::string& key : keys) {
    EXPECT_THAT(problem(key + "\n"), ::testing::Not(::testing::HasSubstr("unknown key"))) << key;
  }
}

TEST(SimulatorDocumentation, TheScenarioExamplesAreValid) {
  const std::vector<std::string> lines = documentLines("docs/simulator.md");
  for (const char* introduction : {"With `fail`, a delay models", "## Example"}) {
    std::string scenario;
    for (const std::string& line : codeBlockAfter(lines, introduction)) {
      scenario += line + "\n";
    }
    SCOPED_TRACE(introduction);
    ASSERT_THAT(scenario, ::testing::HasSubstr("\n"));
    // The example's scenario is the text of its here-document.
    const std::size_t start = scenario.find("<<'EOF'\n");
    if (start != std::string::npos) {
      scenario = scenario.substr(start + 8, scenario.find("\nEOF\n") - start - 7);
    }
    EXPECT_EQ(problem(scenario), "no failure") << scenario;
  }
}
