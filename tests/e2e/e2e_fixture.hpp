#pragma once

#include "tests/support/scratch_directory.hpp"

#include "tests/e2e/tool_runner.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

/// One end-to-end case: a scratch folder with the scenario and trace files of the simulator.
class EndToEnd : public ::testing::Test {
protected:
  EndToEnd();
  ~EndToEnd() override = default;

  const ToolUnderTest& tool() const { return ToolUnderTest::instance(); }

  /// Writes the scenario that the next runs read.
  void scenario(const std::string& text);
  /// Sets (or, with std::nullopt, removes) a variable for the next runs.
  void setVariable(const std::string& name, std::optional<std::string> value);
  /// Runs the tool with the scenario and a fresh trace, its standard output going to `target`.
  ToolRun run(const std::vector<std::string>& arguments, OutputTarget target = OutputTarget::Pipe);
  /// The same with standard output going to a file, whose position the simulator can see.
  ToolRun runWithOutputToFile(const std::vector<std::string>& arguments);
  /// The trace of the last run, one call a line.
  std::vector<std::string> trace() const;
  /// Line `index` of that trace; a missing line fails the test, showing the whole trace.
  std::string traceLine(std::size_t index) const;
  /// The call names of the trace of the last run.
  std::vector<std::string> calls() const;
  /// A document as printed by the tool under test.
  std::string document(const std::string& json) const { return tool().document(json); }
  std::string directory() const { return directory_; }

  /// Checks exit code, exact standard output and an empty standard error.
  static void expectRun(const ToolRun& run, int exitCode, const std::string& out);
  void expectDocument(const ToolRun& run, int exitCode, const std::string& json) const {
    expectRun(run, exitCode, document(json));
  }

private:
  ScratchDirectory scratch_;
  std::string directory_;
  Environment environment_;
};
