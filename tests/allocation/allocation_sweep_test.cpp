// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// Runs each command once for every allocation the tool makes, failing that one allocation, and
// checks that the launching program always sees a whole answer: the normal document and exit
// code, one complete error object whose "error_code" is the exit code, or nothing and exit 1 or
// 2. Never a signal, a hang, standard error, two documents or a torn one; and the USB SDK
// stopped as often as it was started.
#include "tests/e2e/tool_runner.hpp"
#include "tests/support/scratch_directory.hpp"
#include "tests/support/trace_file.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <regex>
#include <thread>

namespace {

struct Outcome {
  ToolRun run;
  long allocations = 0;
  bool injected = false;
  long starts = 0;
  long stops = 0;
};

class AllocationSweep : public ::testing::TestWithParam<std::vector<std::string>> {
protected:
  AllocationSweep() : scratch_("enrolment-reader-allocation") {}

  /// One run failing allocation `failAt` (0: none); `slot` keeps the files of parallel runs apart.
  Outcome runFailing(long failAt, unsigned slot) const {
    const std::string prefix = scratch_.path() + "/" + std::to_string(slot);
    const std::string trace = prefix + "-trace.txt";
    const std::string report = prefix + "-report.txt";
    static_cast<void>(std::remove(trace.c_str()));
    static_cast<void>(std::remove(report.c_str()));
    const Environment environment = {{"LD_PRELOAD", std::string(ENROLMENT_READER_FAILING_ALLOCATOR)},
                                     {"ENROLMENT_READER_FAIL_ALLOCATION", std::to_string(failAt)},
                                     {"ENROLMENT_READER_ALLOCATION_REPORT", report},
                                     {"ENROLMENT_READER_SIM_TRACE", trace}};
    Outcome outcome;
    outcome.run = ToolUnderTest::instance().run(GetParam(), environment);
    std::ifstream file(report);
    // The report reads "count=C failed=F".
    int injected = 0;
    std::string field;
    if (std::getline(file, field, '=') && file >> outcome.allocations && std::getline(file, field, '=')) {
      file >> injected;
    }
    outcome.injected = injected == 1;
    const std::vector<std::string> names = callNames(traceLines(trace));
    outcome.starts = std::count(names.begin(), names.end(), "USB_SDK_Init");
    outcome.stops = std::count(names.begin(), names.end(), "USB_SDK_Cleanup");
    return outcome;
  }

  /// What is wrong with a run that failed an allocation; empty when nothing is.
  static std::string fault(const Outcome& outcome, const Outcome& normal) {
    const ToolRun& run = outcome.run;
    if (!run.err.empty()) {
      return "wrote to standard error: " + run.err;
    }
    if (outcome.starts != outcome.stops) {
      return "started the USB SDK " + std::to_string(outcome.starts) + " times and stopped it " +
             std::to_string(outcome.stops) + " times";
    }
    if (run.exitCode == normal.run.exitCode && run.out == normal.run.out) {
      return "";
    }
    if (run.exitCode != 1 && run.exitCode != 2) {
      return "ended with " + std::to_string(run.exitCode) + " and printed: " + run.out;
    }
    static const std::regex errorDocument(R"(\{"error_code":([12]),"error_message":"([^"\\\n]|\\.)*"\}\n\n)");
    std::smatch match;
    if (!run.out.empty() &&
        !(std::regex_match(run.out, match, errorDocument) && match[1].str() == std::to_string(run.exitCode))) {
      return "ended with " + std::to_string(run.exitCode) + " and printed: " + run.out;
    }
    return "";
  }

private:
  ScratchDirectory scratch_;
};

} // namespace

TEST_P(AllocationSweep, EveryFailedAllocationEndsInAWholeAnswer) {
  const Outcome normal = runFailing(0, 0);
  ASSERT_EQ(normal.run.err, "");
  ASSERT_GT(normal.allocations, 0) << "the preload library counted nothing";

  const unsigned workers = std::max(2u, std::thread::hardware_concurrency());
  std::atomic<long> next{1};
  std::atomic<long> differing{0};
  std::mutex guard;
  std::vector<std::string> faults;
  std::vector<std::thread> threads;
  for (unsigned worker = 1; worker <= workers; ++worker) {
    threads.emplace_back([&, worker] {
      for (long failAt = next++; failAt <= normal.allocations; failAt = next++) {
        std::string problem;
        try {
          const Outcome outcome = runFailing(failAt, worker);
          problem = fault(outcome, normal);
          if (outcome.injected && (outcome.run.exitCode != normal.run.exitCode || outcome.run.out != normal.run.out)) {
            ++differing;
          }
        } catch (const std::exception& error) {
          problem = error.what();
        }
        if (!problem.empty()) {
          const std::lock_guard<std::mutex> lock(guard);
          faults.push_back("allocation " + std::to_string(failAt) + ": " + problem);
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::sort(faults.begin(), faults.end());
  for (const std::string& problem : faults) {
    ADD_FAILURE() << problem;
  }
  EXPECT_GT(differing.load(), 0) << "no failed allocation of " << normal.allocations << " changed the run";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AllocationSweep,
    ::testing::Values(std::vector<std::string>{"--list", "card"}, std::vector<std::string>{"--list", "fingerprint"},
                      std::vector<std::string>{"--capture", "1-SIM0001"}, std::vector<std::string>{"--capture", "0-0"},
                      std::vector<std::string>{"--capture"}, std::vector<std::string>{"--capture", "7-7"}));
