// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/e2e/e2e_fixture.hpp"

#include <algorithm>
#include <fstream>
#include <gmock/gmock.h>
#include <iterator>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Checks how the tool ends when its standard output cannot take the document, and that the
// document stays out of the SDK's own log. The tests set a scenario where they need a log, run a
// command against an output target and then compare the exit code, standard error and the calls of
// that run. The scenario has to come before the run, because the simulator takes the log's path
// from it.
class StandardStreamsEndToEnd : public EndToEnd {
protected:
  /// How many times `call` stands in the trace of the last run.
  long callCount(const std::string& call) const {
    const std::vector<std::string> names = calls();
    return std::count(names.begin(), names.end(), call);
  }

  /// The output targets where the document cannot arrive; /dev/full exists on Linux only.
  std::vector<OutputTarget> lostOutputs() const {
    std::vector<OutputTarget> targets = {OutputTarget::Closed, OutputTarget::ClosedPipe};
    if (!tool().windows()) {
      targets.push_back(OutputTarget::Full);
    }
    return targets;
  }
};

/// The scenario line that has the card stand-in keep `path` open as its log.
std::string logFileLine(const std::string& path) {
  return "log_file " + scenarioText(path) + "\n";
}

const char* targetName(OutputTarget target) {
  switch (target) {
  case OutputTarget::Closed:
    return "standard output closed";
  case OutputTarget::ClosedPipe:
    return "a pipe whose reader has closed it";
  case OutputTarget::Full:
    return "/dev/full";
  default:
    return "standard output";
  }
}

struct Command {
  std::vector<std::string> arguments;
  int exitCode;
  // Set where the run is expected to start and stop the card SDK; only for those are the two calls
  // counted.
  bool card;
};

// The exit codes are those of the command itself, so a lost document must not change them. The
// fifth entry asks for a serial of 49 characters, one more than the 48-byte field holds: it ends
// with 2, yet the SDK is still started and stopped.
const Command commands[] = {
    {{"--list", "card"}, 0, true},
    {{"--list", "fingerprint"}, 0, false},
    {{"--capture", "1-SIM0001"}, 0, true},
    {{"--capture", "0-0"}, 0, false},
    {{"--capture", "1-" + std::string(49, 'S')}, 2, true},
    {{"--capture", "7-7"}, 2, false},
};

} // namespace

TEST_F(StandardStreamsEndToEnd, ALostDocumentLeavesTheExitCodeAndStopsTheSdkOnce) {
  for (const OutputTarget target : lostOutputs()) {
    for (const Command& command : commands) {
      SCOPED_TRACE(std::string(targetName(target)) + ": " + command.arguments[0] + " " + command.arguments[1]);
      const ToolRun result = run(command.arguments, target);
      EXPECT_EQ(result.exitCode, command.exitCode);
      EXPECT_EQ(result.err, "");
      if (command.card) {
        // Exactly one of each: 0 would mean that the SDK was left running or not started, 2 that
        // the failed output led to a second round.
        EXPECT_EQ(callCount("USB_SDK_Init"), 1);
        EXPECT_EQ(callCount("USB_SDK_Cleanup"), 1);
      }
    }
  }
}

TEST_F(StandardStreamsEndToEnd, WithStandardOutputClosedTheDocumentNeverLandsInAFileTheSdkOpened) {
  const std::string log = directory() + "/sdk.log";
  scenario(logFileLine(tool().toolPath(log)));
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--capture", "1-SIM0001"}, {"--list", "card"}}) {
    SCOPED_TRACE(arguments[0]);
    // Without this the log of the first command could satisfy the check for the second. In the
    // first round there is no file yet, so the result is ignored.
    static_cast<void>(std::remove(log.c_str()));
    // A file opened while descriptor 1 is free may be given that number, and text meant for
    // standard output would then go into it.
    const ToolRun result = run(arguments, OutputTarget::Closed);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    std::ifstream file(log, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Shows that the log was written up to the last SDK call; on a missing or empty file the next
    // check would pass without proving anything.
    EXPECT_THAT(written, HasSubstr("USB_SDK_Cleanup"));
    EXPECT_THAT(written, Not(HasSubstr("{\"")));
  }
}

TEST_F(StandardStreamsEndToEnd, TheSdkLogHoldsEveryCallOfANormalRun) {
  const std::string log = directory() + "/sdk.log";
  scenario(logFileLine(tool().toolPath(log)));
  expectDocument(run({"--capture", "1-SIM0001"}), 0, R"({"card_id":"0012345678"})");
  std::ifstream file(log, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  EXPECT_EQ(lines, trace());
}
