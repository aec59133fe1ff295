// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include "tests/e2e/tool_runner.hpp"
#include "tests/support/simulator_test.hpp"

#include <string>
#include <vector>

/// `bytes` as a quoted text of a scenario file, every byte outside printable ASCII escaped.
std::string scenarioText(const std::string& bytes);

/// One end-to-end case: the tool run with the scenario and trace files of the simulator.
class EndToEnd : public SimulatorTest {
protected:
  EndToEnd();
  ~EndToEnd() override = default;
  EndToEnd(const EndToEnd&) = delete;
  EndToEnd& operator=(const EndToEnd&) = delete;

  const ToolUnderTest& tool() const { return ToolUnderTest::instance(); }

  /// Writes the scenario that the next runs read.
  void scenario(const std::string& text);
  /// Sets (or, with std::nullopt, removes) a variable for the next runs.
  void setVariable(const std::string& name, std::optional<std::string> value);
  /// Runs the tool with the scenario and a fresh trace, its standard output going to `target`.
  ToolRun run(const std::vector<std::string>& arguments, OutputTarget target = OutputTarget::Pipe);
  /// The same, with `interruption`'s signal sent to the tool while it runs.
  ToolRun runInterrupted(const std::vector<std::string>& arguments, const Interruption& interruption);
  /// The same with standard output going to a file, whose position the simulator can see.
  ToolRun runWithOutputToFile(const std::vector<std::string>& arguments);
  /// A document as printed by the tool under test.
  std::string document(const std::string& json) const { return tool().document(json); }

  /// Checks exit code, exact standard output and an empty standard error.
  static void expectRun(const ToolRun& run, int exitCode, const std::string& out);
  void expectDocument(const ToolRun& run, int exitCode, const std::string& json) const {
    expectRun(run, exitCode, document(json));
  }

private:
  Environment environment_;
};
