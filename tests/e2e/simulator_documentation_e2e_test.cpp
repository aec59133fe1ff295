// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// docs/simulator.md shows the trace of a card and a fingerprint capture: they must be the
// traces the tool's runs leave.
#include "tests/e2e/e2e_fixture.hpp"
#include "tests/support/documentation.hpp"

namespace {

class SimulatorDocumentationEndToEnd : public EndToEnd {};

} // namespace

TEST_F(SimulatorDocumentationEndToEnd, TheDocumentedTracesAreThoseOfTheRuns) {
  const std::vector<std::string> lines = documentLines("docs/simulator.md");
  for (const auto& [introduction, id] :
       {std::pair<const char*, const char*>{"A run of `--capture 1-SIM0001`", "1-SIM0001"},
        std::pair<const char*, const char*>{"and a run of `--capture 0-0`", "0-0"}}) {
    const std::vector<std::string> documented = codeBlockAfter(lines, introduction);
    ASSERT_FALSE(documented.empty()) << introduction;
    EXPECT_EQ(run({"--capture", id}).exitCode, 0);
    EXPECT_EQ(trace(), documented) << id;
  }
}
