// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/e2e/e2e_fixture.hpp"

#include <iostream>

EndToEnd::EndToEnd() : SimulatorTest("enrolment-reader-e2e") {
  environment_["ENROLMENT_READER_SIM_TRACE"] = tool().toolPath(tracePath());
}

void EndToEnd::scenario(const std::string& text) {
  environment_["ENROLMENT_READER_SIM_SCENARIO"] = tool().toolPath(writeScenario(text));
}

void EndToEnd::setVariable(const std::string& name, std::optional<std::string> value) {
  environment_[name] = std::move(value);
}

ToolRun EndToEnd::run(const std::vector<std::string>& arguments, OutputTarget target) {
  const auto runOnce = [&] {
    clearTrace();
    return tool().run(arguments, environment_, target, directory() + "/stdout.txt");
  };
  ToolRun result = runOnce();
  if (tool().windows() && target == OutputTarget::Pipe && result.exitCode == 1 && result.out.empty() &&
      result.err.empty()) {
    // Now and then (once in some thousand runs, seen in CI only) Wine ends a program with exit
    // code 1 and nothing on either stream. The tool never does that where its output can be
    // written: an exit code 1 of its own comes with a document. Such a run is made once more, and
    // said so, so that a tool that really does it still fails.
    std::cerr << "note: under Wine, a run ended with exit code 1 and no output; running it once more\n";
    result = runOnce();
  }
  return result;
}

ToolRun EndToEnd::runInterrupted(const std::vector<std::string>& arguments, const Interruption& interruption) {
  clearTrace();
  return tool().run(arguments, environment_, OutputTarget::Pipe, "", interruption);
}

ToolRun EndToEnd::runWithOutputToFile(const std::vector<std::string>& arguments) {
  return run(arguments, OutputTarget::File);
}

void EndToEnd::expectRun(const ToolRun& run, int exitCode, const std::string& out) {
  EXPECT_EQ(run.exitCode, exitCode);
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(run.err, "");
}

std::string scenarioText(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      text += c;
    } else {
      text += std::string("\\x") + digits[byte >> 4U] + digits[byte & 0xFU];
    }
  }
  return text + "\"";
}
