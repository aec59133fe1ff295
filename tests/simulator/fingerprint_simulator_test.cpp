// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/fingerprint/fpm_sdk.h"
#include "readers/fingerprint/hikvision_fingerprint_reader.hpp"
#include "tests/driver/driver_fixture.hpp"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Checks the simulated fingerprint SDK both through its exported fpm_ calls and through
// HikvisionFingerprintReader. A test sets up a scenario text where it needs one, makes its calls,
// and then compares return codes, buffers or trace lines. The callback has no parameter for a
// context pointer, so its count lives in this global, and a test that counts must reset it first.
int progressCalls = 0;
void VENDOR_CALL countProgress(uint32_t, uint32_t) noexcept {
  ++progressCalls;
}

// The fingerprint half of the simulator, seen through its exports and through the driver; it shares
// its scenario file with the card half.
class FingerprintSimulator : public DriverTest {
protected:
  HikvisionFingerprintReader reader;
};

TEST_F(FingerprintSimulator, SkipsCardKeys) {
  // The first two lines are meant for the card half. If this half took them for unknown keys, the
  // open would fail and the device list would be empty.
  scenario("device serial=\"X\"\nfail USB_SDK_Init\nfpm_info \"Q_1\"\n");
  const std::vector<Device> devices = reader.listDevices();
  ASSERT_EQ(devices.size(), 1u);
  // The description stops before the underscore: "Q_1" gives "Q".
  EXPECT_EQ(devices[0].description, "Q");
}

TEST_F(FingerprintSimulator, ADelayedEnrolmentAnswersOnlyAfterItsWait) {
  // The second delay names a card call, which this half must accept although it does not act on it
  // here.
  scenario("delay fpm_enrol 250\ndelay USB_SDK_GetDeviceConfig 0\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(reader.capture("0-0", 1).templateData.size(), 512u);
  // Only the lower bound is checked, since a busy machine may add any amount of time to the wait.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

// fpm_template writes its bytes over the start of the caller's buffer and leaves the rest as it
// was; fpm_template_fill writes all of it; of the two, the later line wins.
TEST_F(FingerprintSimulator, TheTemplateKeysWriteTheEnrolmentsBuffer) {
  // The filler 0xEE must match the one the enrolment's buffer starts with below; it shows which
  // bytes were left alone. With zeros in both, a simulator that cleared the rest of the buffer
  // would pass.
  std::vector<std::uint8_t> written(FPM_TEMPLATE_SIZE, 0xEE);
  written[0] = 0x01;
  written[1] = 0x02;
  written[2] = 0x03;
  const struct {
    const char* scenario;
    std::vector<std::uint8_t> buffer;
  } cases[] = {
      {"fpm_template 01 02 03\n", written},
      {"fpm_template_fill AA\nfpm_template 01 02 03\n", written},
      {"fpm_template 01 02 03\nfpm_template_fill AA\n", std::vector<std::uint8_t>(FPM_TEMPLATE_SIZE, 0xAA)},
  };
  for (const auto& each : cases) {
    scenario(each.scenario);
    ASSERT_EQ(fpm_open(), 0) << each.scenario;
    std::vector<std::uint8_t> buffer(FPM_TEMPLATE_SIZE, 0xEE);
    ASSERT_EQ(fpm_enrol(buffer.data()), 0) << each.scenario;
    EXPECT_EQ(buffer, each.buffer) << each.scenario;
  }
}

TEST_F(FingerprintSimulator, AMalformedScenarioFailsOpenAndTheTraceSaysWhereAndWhy) {
  // Each problem is the end of the expected message. The oversized values lie one past their
  // limits: 65 characters for 64, 513 bytes for 512, and 0x100000000 for a maximum of 4294967295.
  const struct {
    std::string scenario;
    std::string problem;
  } cases[] = {
      {"device serial=\"X\"\nfpm_colour 3\n", "line 2: unknown key 'fpm_colour'"},
      {"fpm_open\n", "line 1: fpm_open takes 1 argument"},
      {"fpm_template_quality 0x100000000\n", "line 1: '0x100000000' is out of range -2147483648 to 4294967295"},
      {"fpm_info \"" + std::string(65, 'x') + "\"\n", "line 1: fpm_info is longer than its 64 bytes"},
      {"fpm_template " +
           [] {
             std::string bytes;
             for (int index = 0; index < 513; ++index) {
               bytes += " 00";
             }
             return bytes;
           }() +
           "\n",
       "line 1: fpm_template is longer than its 512 bytes"},
      {"fpm_template_fill 1G\n", "line 1: '1G' is not a hexadecimal byte"},
      {"delay fpm_close 5\n", "line 1: 'fpm_close' is not a call that can be delayed"},
      {"delay USB_SDK_Login 5\ndelay fpm_enrol 1.5\n", "line 2: '1.5' is not an integer"},
      {"delay fpm_enrol\n", "line 1: delay takes 2 arguments"},
  };
  for (const auto& c : cases) {
    // The cut keeps the failure output readable, as the case with 513 bytes is over 1500
    // characters long.
    SCOPED_TRACE(c.scenario.substr(0, 40));
    scenario(c.scenario);
    // The trace grows from case to case, so the new line is found by comparing counts. Exactly one
    // more line means that the listing stopped at the failed open.
    const std::size_t before = trace().size();
    EXPECT_TRUE(reader.listDevices().empty());
    const Lines lines = trace();
    ASSERT_EQ(lines.size(), before + 1);
    const std::string& line = lines.back();
    // A result of 0 from rfind with position 0 means that the line starts with this text.
    EXPECT_EQ(line.rfind("fpm_open scenario_error=\"scenario ", 0), 0u) << line;
    // The closing quote and the code follow the problem directly, so extra words after it would
    // fail the test. What stands between "scenario " and the line number is left open.
    EXPECT_NE(line.find(c.problem + "\" -> 1"), std::string::npos) << line;
  }
}

TEST_F(FingerprintSimulator, AfterAMalformedScenarioEveryCallFailsAndWritesNothing) {
  scenario("fpm_bogus 1\n");
  EXPECT_NE(fpm_open(), 0);
  std::string text(64, '\0');
  std::vector<std::uint8_t> buffer(512, 0);
  EXPECT_NE(fpm_device_info(&text[0]), 0);
  EXPECT_NE(fpm_set_collect_times(1), 0);
  EXPECT_NE(fpm_set_callback(countProgress), 0);
  EXPECT_NE(fpm_enrol(buffer.data()), 0);
  EXPECT_NE(fpm_template_quality(buffer.data()), 0);
  // Both strings have a length of 64, so every byte is compared and not just those up to the first
  // null.
  EXPECT_EQ(text, std::string(64, '\0'));
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(512, 0));
}

TEST_F(FingerprintSimulator, NullPointersAreTracedAndRefused) {
  ASSERT_EQ(fpm_open(), 0);
  EXPECT_NE(fpm_device_info(nullptr), 0);
  EXPECT_NE(fpm_set_callback(nullptr), 0);
  EXPECT_NE(fpm_enrol(nullptr), 0);
  EXPECT_NE(fpm_template_quality(nullptr), 0);
  // Comparing the whole trace shows that each refused call leaves one line and that nothing else
  // was called.
  EXPECT_EQ(trace(), (Lines{"fpm_open -> 0", "fpm_device_info text=null -> 1", "fpm_set_callback callback=null -> 1",
                            "fpm_enrol template=null -> 1", "fpm_template_quality template=null -> 1"}));
}

TEST_F(FingerprintSimulator, EnrolReportsEachCollectionOnlyToASetCallback) {
  ASSERT_EQ(fpm_open(), 0);
  ASSERT_EQ(fpm_set_collect_times(2), 0);
  std::vector<std::uint8_t> buffer(512, 0);
  progressCalls = 0;
  // Without a callback the enrolment still succeeds; the same buffer and collection count are then
  // used with one, so the callback is the only difference.
  ASSERT_EQ(fpm_enrol(buffer.data()), 0);
  EXPECT_EQ(progressCalls, 0);
  ASSERT_EQ(fpm_set_callback(countProgress), 0);
  ASSERT_EQ(fpm_enrol(buffer.data()), 0);
  EXPECT_EQ(progressCalls, 2);
  const Lines lines = trace();
  // Stops the test before the iterator arithmetic below could step in front of the first line.
  ASSERT_GE(lines.size(), 3u);
  // The callback lines come before the line of the enrolment that made them, because that line
  // also holds the call's result.
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"callback first=1 second=2", "callback first=2 second=2",
                                                        "fpm_enrol template=set template_zero=no -> 0"}));
}

} // namespace
