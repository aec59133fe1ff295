// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// An unattended workstation has no one to click a crash dialog away: on Windows the tool sets
// its error mode so that a crash inside a vendor SDK ends the run instead. The simulator traces
// the mode each SDK finds when it starts.
#include "tests/e2e/e2e_fixture.hpp"

#include <string>

namespace {

class ErrorModeEndToEnd : public EndToEnd {
protected:
  void SetUp() override {
    if (!tool().windows()) {
      GTEST_SKIP() << "only Windows has an error mode";
    }
    scenario("trace_error_mode\nfpm_trace_error_mode\n");
  }
};

constexpr unsigned long failCriticalErrors = 0x0001;
constexpr unsigned long noGpFaultErrorBox = 0x0002;

} // namespace

// That the tool keeps the mode it was started with cannot be shown here: Wine does not pass a
// parent's error mode to its child, so every run starts with Wine's own default.
TEST_F(ErrorModeEndToEnd, BothSdksStartWithoutCrashDialogs) {
  for (const auto& [kind, call] : {std::pair<const char*, const char*>{"card", "USB_SDK_Init"},
                                   std::pair<const char*, const char*>{"fingerprint", "fpm_open"}}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(run({"--list", kind}).exitCode, 0);
    const std::vector<std::string> fields = callsWithField("error_mode");
    ASSERT_FALSE(fields.empty());
    const std::string prefix = std::string(call) + " 0x";
    ASSERT_EQ(fields.front().rfind(prefix, 0), 0u) << fields.front();
    const unsigned long mode = std::stoul(fields.front().substr(prefix.size()), nullptr, 16);
    EXPECT_EQ(mode & failCriticalErrors, failCriticalErrors) << fields.front();
    EXPECT_EQ(mode & noGpFaultErrorBox, noGpFaultErrorBox) << fields.front();
  }
}
