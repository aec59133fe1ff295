// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// docs/simulator.md is what an integrator writes scenarios from: its keys and examples must be
// the simulator's.
#include "simulator/card/card_scenario.hpp"
#include "simulator/fingerprint/fingerprint_scenario.hpp"
#include "tests/support/documentation.hpp"
#include "tests/support/failure_message.hpp"

#include <algorithm>
#include <gmock/gmock.h>
#include <regex>
#include <set>

namespace {

/// What both halves of the simulator say of a scenario: "no failure" or the fault.
std::string problem(const std::string& text) {
  // Both halves read the same parsed lines, so "no failure" means that neither refused any of
  // them. The first throw ends the run: a fault in the card half hides one in the fingerprint
  // half.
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
  // The group stops at the first character outside a-z and _, and the rest up to the backtick is
  // dropped: `fail CALL` gives "fail".
  const std::regex key("`([a-z_]+)[^`]*`");
  for (const std::string& line : documentLines("docs/simulator.md")) {
    if (line.rfind("### ", 0) == 0) {
      inKeyTables = line == "### Card readers" || line == "### Fingerprint modules";
    } else if (inKeyTables && line.rfind("| `", 0) == 0) {
      // The search starts at 2 to pass the bar that opens the row; the cell ends before the next "
      // |", so backticked words in later columns are not taken for keys.
      const std::string firstCell = line.substr(0, line.find(" |", 2));
      for (std::sregex_iterator match(firstCell.begin(), firstCell.end(), key), end; match != end; ++match) {
        keys.push_back((*match)[1]);
      }
    }
  }
  return keys;
}

/// The texts of `pattern`'s first group in the lines of a file.
std::vector<std::string> matches(const std::vector<std::string>& lines, const std::regex& pattern) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    for (std::sregex_iterator match(line.begin(), line.end(), pattern), end; match != end; ++match) {
      found.push_back((*match)[1]);
    }
  }
  return found;
}

/// The lines of a section, from its heading to the next heading.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& heading) {
  auto start = std::find(lines.begin(), lines.end(), heading);
  // The search starts after the heading, which itself begins with '#' and would end the section at
  // once. A missing heading leaves both iterators at the end and gives an empty section.
  auto end = std::find_if(start == lines.end() ? start : start + 1, lines.end(),
                          [](const std::string& line) { return line.rfind('#', 0) == 0; });
  return std::vector<std::string>(start, end);
}

} // namespace

TEST(SimulatorDocumentation, EveryKeyOfTheSimulatorIsDocumented) {
  const std::vector<std::string> documented = documentedKeys();
  // The keys are read from the parsers' source, so only those compared in the form `key == "name"`
  // are seen. The assertion below keeps a source with no such comparison from passing unchecked.
  const std::regex key(R"re(key == "([a-z_]+)")re");
  std::vector<std::string> known;
  for (const char* source : {"simulator/card/card_scenario.cpp", "simulator/fingerprint/fingerprint_scenario.cpp"}) {
    const std::vector<std::string> keys = matches(documentLines(source), key);
    ASSERT_FALSE(keys.empty()) << source;
    known.insert(known.end(), keys.begin(), keys.end());
  }
  for (const std::string& name : known) {
    EXPECT_THAT(documented, ::testing::Contains(name)) << "docs/simulator.md does not document " << name;
  }
}

TEST(SimulatorDocumentation, TheDocumentedCallsCanFailAndBeDelayed) {
  const std::vector<std::string> lines = documentLines("docs/simulator.md");
  // Group 1 is the whole call name, group 2 only its prefix. The placeholder in `fail CALL` has no
  // prefix and does not match.
  const std::regex call("`((USB_SDK|fpm)_[A-Za-z]+[A-Za-z_]*)`");
  const auto failRow = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.rfind("| `fail CALL`", 0) == 0; });
  ASSERT_NE(failRow, lines.end());
  const std::vector<std::string> failingNames = matches({*failRow}, call);
  const std::set<std::string> failing(failingNames.begin(), failingNames.end());
  // The loop tests only the names it finds, so the exact count is what notices a call dropped from
  // the row. The set counts a repeated name once.
  EXPECT_EQ(failing.size(), 7u);
  for (const std::string& name : failing) {
    EXPECT_EQ(problem("fail " + name + "\n"), "no failure") << name;
  }
  const std::vector<std::string> delayedNames = matches(section(lines, "### Delays"), call);
  const std::set<std::string> delayed(delayedNames.begin(), delayedNames.end());
  EXPECT_EQ(delayed.size(), 15u);
  for (const std::string& name : delayed) {
    EXPECT_EQ(problem("delay " + name + " 0\n"), "no failure") << name;
  }
}

TEST(SimulatorDocumentation, EveryDocumentedKeyIsOneTheSimulatorKnows) {
  const std::vector<std::string> keys = documentedKeys();
  EXPECT_THAT(keys, ::testing::IsSupersetOf({"device", "no_devices", "fail", "error_code", "no_device_error_text",
                                             "user", "password", "delay", "fpm_open", "fpm_template_fill"}));
  // Shows that an unknown key really is reported in these words; otherwise the negative check
  // below could pass for any message.
  ASSERT_THAT(problem("colour\n"), ::testing::HasSubstr("unknown key 'colour'"));
  for (const std::string& key : keys) {
    // The key stands without its value, so other complaints are accepted here.
    EXPECT_THAT(problem(key + "\n"), ::testing::Not(::testing::HasSubstr("unknown key"))) << key;
  }
}

TEST(SimulatorDocumentation, TheDocumentedRangesOfCardValuesAreTheSimulators) {
  // A row "| `KEY N` | ... | ... A to B ... |": A and B are taken, the integers beyond them refused.
  const std::regex row(R"re(^\| `([a-z_]+) N` \|.*?(-?(?:0x[0-9A-Fa-f]+|[0-9]+)) to (-?(?:0x[0-9A-Fa-f]+|[0-9]+)))re");
  std::set<std::string> checked;
  for (const std::string& line : section(documentLines("docs/simulator.md"), "### Card readers")) {
    std::smatch match;
    if (!std::regex_search(line, match, row)) {
      continue;
    }
    const std::string key = match[1];
    checked.insert(key);
    // Base 0 accepts both decimal and 0x notation; long long leaves room for the steps one below
    // and one above a 32-bit range.
    const long long lowest = std::stoll(match[2], nullptr, 0);
    const long long highest = std::stoll(match[3], nullptr, 0);
    for (const long long inside : {lowest, highest}) {
      EXPECT_EQ(problem(key + " " + std::to_string(inside) + "\n"), "no failure") << key << " " << inside;
    }
    for (const long long outside : {lowest - 1, highest + 1}) {
      EXPECT_THAT(problem(key + " " + std::to_string(outside) + "\n"), ::testing::HasSubstr("out of range"))
          << key << " " << outside;
    }
  }
  // Without this, a table whose rows no longer fit the pattern would pass with nothing checked.
  EXPECT_THAT(checked, ::testing::IsSupersetOf({"error_code", "no_device_error_code", "success_result"}));
}

TEST(SimulatorDocumentation, TheScenarioExamplesAreValid) {
  const std::vector<std::string> lines = documentLines("docs/simulator.md");
  for (const char* introduction : {"With `fail`, a delay models", "## Example"}) {
    std::string scenario;
    for (const std::string& line : codeBlockAfter(lines, introduction)) {
      scenario += line + "\n";
    }
    SCOPED_TRACE(introduction);
    // A missing introduction or block gives an empty text, which would otherwise count as a valid
    // scenario.
    ASSERT_THAT(scenario, ::testing::HasSubstr("\n"));
    // The example's scenario is the text of its here-document.
    const std::size_t start = scenario.find("<<'EOF'\n");
    if (start != std::string::npos) {
      // The opening marker is 8 characters long, and the length keeps the newline before the
      // closing EOF: with the marker at 10 and "\nEOF\n" at 30, the 13 characters from 18 to 30
      // remain.
      scenario = scenario.substr(start + 8, scenario.find("\nEOF\n") - start - 7);
    }
    EXPECT_EQ(problem(scenario), "no failure") << scenario;
  }
}
