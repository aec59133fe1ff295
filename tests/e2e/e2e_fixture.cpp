#include "tests/e2e/e2e_fixture.hpp"
#include "tests/support/trace_file.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

EndToEnd::EndToEnd() : scratch_("enrolment-reader-e2e"), directory_(scratch_.path()) {
  environment_["ENROLMENT_READER_SIM_TRACE"] = tool().toolPath(directory_ + "/trace.txt");
}

void EndToEnd::scenario(const std::string& text) {
  std::ofstream(directory_ + "/scenario.txt", std::ios::binary) << text;
  environment_["ENROLMENT_READER_SIM_SCENARIO"] = tool().toolPath(directory_ + "/scenario.txt");
}

void EndToEnd::setVariable(const std::string& name, std::optional<std::string> value) {
  environment_[name] = std::move(value);
}

ToolRun EndToEnd::run(const std::vector<std::string>& arguments, OutputTarget target) {
  std::error_code ignored;
  fs::remove(directory_ + "/trace.txt", ignored);
  return tool().run(arguments, environment_, target, directory_ + "/stdout.txt");
}

ToolRun EndToEnd::runWithOutputToFile(const std::vector<std::string>& arguments) {
  return run(arguments, OutputTarget::File);
}

std::vector<std::string> EndToEnd::trace() const {
  return traceLines(directory_ + "/trace.txt");
}

std::vector<std::string> EndToEnd::calls() const {
  return callNames(trace());
}

void EndToEnd::expectRun(const ToolRun& run, int exitCode, const std::string& out) {
  EXPECT_EQ(run.exitCode, exitCode);
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(run.err, "");
}

std::string EndToEnd::traceLine(std::size_t index) const {
  return ::traceLine(trace(), index);
}
