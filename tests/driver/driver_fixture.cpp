#include "tests/driver/driver_fixture.hpp"
#include "tests/support/trace_file.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

DriverTest::DriverTest() : scratch_("enrolment-reader-driver"), directory_(scratch_.path()) {
  setenv("ENROLMENT_READER_SIM_TRACE", (directory_ + "/trace.txt").c_str(), 1);
  unsetenv("ENROLMENT_READER_SIM_SCENARIO");
  unsetenv("ENROLMENT_READER_CARD_USER");
  unsetenv("ENROLMENT_READER_CARD_PASSWORD");
}

DriverTest::~DriverTest() {
  unsetenv("ENROLMENT_READER_SIM_TRACE");
  unsetenv("ENROLMENT_READER_SIM_SCENARIO");
}

void DriverTest::scenario(const std::string& text) {
  const std::string path = directory_ + "/scenario.txt";
  std::ofstream(path, std::ios::binary) << text;
  setenv("ENROLMENT_READER_SIM_SCENARIO", path.c_str(), 1);
}

void DriverTest::clearTrace() {
  std::error_code ignored;
  fs::remove(directory_ + "/trace.txt", ignored);
}

std::vector<std::string> DriverTest::trace() const {
  return traceLines(directory_ + "/trace.txt");
}

std::vector<std::string> DriverTest::calls() const {
  return callNames(trace());
}

std::string DriverTest::traceLine(std::size_t index) const {
  return ::traceLine(trace(), index);
}
