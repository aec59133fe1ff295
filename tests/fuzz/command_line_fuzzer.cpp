// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// One input is one command line: its words separated by NUL bytes (a word of a real command line
// cannot hold one). The run goes through the tool's entry against the simulator, as main runs
// it, but a failure is reported without ending the process.
#include "app/entry.hpp"
#include "app/json_output.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t maxWords = 24;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The documents go nowhere; the simulator reads no scenario and writes no trace.
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  close(null);
  unsetenv("ENROLMENT_READER_SIM_SCENARIO");
  unsetenv("ENROLMENT_READER_SIM_TRACE");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words = {"enrolment-reader"};
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start <= input.size() && words.size() <= maxWords;) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    words.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  int argc = static_cast<int>(words.size());

  int code = 0;
  try {
    runCommandLine(argc, argv.data());
  } catch (...) {
    const CaughtFailure failure;
    code = failure.code();
    printError(code, failure.message());
  }
  if (code != 0 && code != 1 && code != 2) {
    std::abort();
  }
  return 0;
}
