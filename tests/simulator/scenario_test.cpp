// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "simulator/common/scenario.hpp"
#include "tests/support/failure_message.hpp"

#include <gtest/gtest.h>

namespace {

// Feeds scenario texts to sim::parseScenario and checks the lines, arguments and error messages
// that come out. Parsing only splits a line into its key and arguments; converting an argument to
// a number or text is a later step, so 12x parses and fails only when an integer is asked for.
// This helper's source name, "scenario test.txt", begins each expected problem.
std::string problem(const std::string& text) {
  return failureMessage([&] { sim::parseScenario(text, "scenario test.txt"); });
}

} // namespace

TEST(Scenario, LinesHoldKeysWordsTextsAndNamedValues) {
  const std::vector<sim::ScenarioLine> lines = sim::parseScenario(
      "# comment\n\n  key word 0x10 # trailing\nother name=\"a \\\"b\\\" \\\\ \\x41\\0\" n=5\n", "test");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].number, 3);
  EXPECT_EQ(lines[0].key, "key");
  ASSERT_EQ(lines[0].arguments.size(), 2u);
  EXPECT_EQ(lines[0].arguments[1].value, "0x10");
  EXPECT_FALSE(lines[0].arguments[1].quoted);
  EXPECT_EQ(lines[1].arguments[0].name, "name");
  // The length of 10 is given because the text ends in a null character, which a plain literal
  // comparison would drop.
  EXPECT_EQ(lines[1].arguments[0].value, std::string("a \"b\" \\ A\0", 10));
  EXPECT_TRUE(lines[1].arguments[0].quoted);
  EXPECT_EQ(lines[1].arguments[1].name, "n");
  EXPECT_EQ(sim::integerArgument(lines[1], lines[1].arguments[1], 0, 9), 5);
}

TEST(Scenario, ProblemsNameTheirLine) {
  EXPECT_EQ(problem("ok\nkey \"open\n"), "scenario test.txt line 2: unterminated text");
  EXPECT_EQ(problem("key \"\\q\""), "scenario test.txt line 1: unknown escape \\q");
  EXPECT_EQ(problem("key \"\\x4\""), "scenario test.txt line 1: \\x needs two hexadecimal digits");
  EXPECT_EQ(problem("\"text\" first"), "scenario test.txt line 1: a line must begin with a key");
}

TEST(Scenario, ArgumentsAreChecked) {
  const std::vector<sim::ScenarioLine> lines = sim::parseScenario("key 12x -3 \"t\" 0D ff g1\n", "scenario s");
  const sim::ScenarioLine& line = lines[0];
  EXPECT_THROW(sim::integerArgument(line, line.arguments[0], 0, 100), sim::ScenarioError);
  EXPECT_EQ(sim::integerArgument(line, line.arguments[1], -5, 5), -3);
  // The same -3 was accepted just above; the range comes from the caller and not from the
  // argument.
  EXPECT_THROW(sim::integerArgument(line, line.arguments[1], 0, 5), sim::ScenarioError);
  EXPECT_EQ(sim::textArgument(line, line.arguments[2]), "t");
  EXPECT_THROW(sim::textArgument(line, line.arguments[1]), sim::ScenarioError);
  EXPECT_THROW(sim::byteArguments(line, 3), sim::ScenarioError);
  EXPECT_THROW(sim::expectArguments(line, 2), sim::ScenarioError);
}

TEST(Scenario, IntegersOfAnyLengthNeverOverflow) {
  const std::vector<sim::ScenarioLine> lines = sim::parseScenario(
      "key 0xFFFFFFFFFFFFFFFF 0x8000000000000000 -0x7FFFFFFFFFFFFFFFF 99999999999999999999 0x0000000000000000000042\n",
      "scenario s");
  const sim::ScenarioLine& line = lines[0];
  // The second value, 0x8000000000000000, is just one above INT64_MAX. The full 64-bit range is
  // passed, so a throw can only mean that the value does not fit.
  for (std::size_t index = 0; index < 4; ++index) {
    EXPECT_THROW(sim::integerArgument(line, line.arguments[index], INT64_MIN, INT64_MAX), sim::ScenarioError)
        << line.arguments[index].value;
  }
  // Leading zeros make this longer than 16 hexadecimal digits, yet it is accepted: the value is
  // limited, not the digit count.
  EXPECT_EQ(sim::integerArgument(line, line.arguments[4], 0, 100), 0x42);
}
