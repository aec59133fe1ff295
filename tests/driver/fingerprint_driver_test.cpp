// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/fingerprint/hikvision_fingerprint_reader.hpp"
#include "tests/driver/driver_fixture.hpp"
#include "tests/support/failure_message.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Runs the fingerprint driver in process against the simulated module. Listing opens the module
// and reads its information; a capture opens it, sets the collect times and a callback, enrols,
// and rates the resulting template. The fixture's one reader serves a whole test, because a
// scenario is read at the next open and not when the reader is created. The trace grows over the
// calls of a test, so a check on a later call has to allow for the earlier ones.
class FingerprintDriver : public DriverTest {
protected:
  HikvisionFingerprintReader reader;
};

TEST_F(FingerprintDriver, DescriptionIsTheInformationUpToTheFirstUnderscoreElseTheFirstNul) {
  // Exactly 64 characters with neither an underscore nor a NUL, so nothing but the end of the
  // information can end the description.
  const std::string sixtyFour = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-";
  // The underscore is looked for first, and a NUL counts only when there is none. "ABC\0DEF_GHI"
  // thus keeps its NUL and gives seven bytes, which is why the expected string is built with an
  // explicit length.
  const struct {
    std::string information; // as written in the scenario
    std::string description;
  } cases[] = {
      {"ABC_123", "ABC"},
      {"ABC", "ABC"},
      {"_ABC", ""},
      {"\\0ABC", ""},
      {"ABC\\0DEF_GHI", std::string("ABC\0DEF", 7)},
      {sixtyFour, sixtyFour},
      {sixtyFour.substr(0, 63) + "_", sixtyFour.substr(0, 63)},
      {"\\xFF\\x80_x", "\xFF\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.information);
    scenario("fpm_info \"" + c.information + "\"\n");
    const std::vector<Device> devices = reader.listDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].description, c.description);
    EXPECT_EQ(devices[0].id, "0-0");
    EXPECT_EQ(devices[0].kind, 0);
    EXPECT_EQ(devices[0].vendor, "HIKVISION");
  }
}

TEST_F(FingerprintDriver, ListingHandsTheModuleAZeroFilledBufferAndClosesNothing) {
  const std::vector<Device> devices = reader.listDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].description, "Simulated fingerprint module");
  EXPECT_EQ(trace(), (Lines{"fpm_open -> 0", "fpm_device_info text=set text_zero=yes -> 0"}));
}

TEST_F(FingerprintDriver, ListingFindsNoModuleWhenOpenFails) {
  // A positive and a negative result both count as a failed open. For a listing that means no
  // device, not an error.
  for (const char* result : {"1", "-1"}) {
    scenario(std::string("fpm_open ") + result + "\n");
    EXPECT_TRUE(reader.listDevices().empty()) << result;
  }
  EXPECT_EQ(calls(), (Lines{"fpm_open", "fpm_open"}));
}

TEST_F(FingerprintDriver, ListingFailsWhenTheInformationCannotBeRead) {
  scenario("fpm_device_info 5\n");
  // Once the module has opened, failing to read it is an error, unlike a failed open, which gives
  // an empty list.
  EXPECT_EQ(failureMessage([&] { reader.listDevices(); }), "Failed to retrieve device information");
  EXPECT_EQ(calls(), (Lines{"fpm_open", "fpm_device_info"}));
}

TEST_F(FingerprintDriver, CaptureSetsUpTheEnrolmentAndRatesTheBufferItEnrolled) {
  scenario("fpm_template 01 02\nfpm_template_quality 42\n");
  const FingerprintData data = reader.capture("0-0", 1);
  // The two scenario bytes come first; the other 510 keep the zeros with which the driver hands
  // over its buffer.
  std::vector<std::uint8_t> expected(512, 0);
  expected[0] = 1;
  expected[1] = 2;
  EXPECT_EQ(data.templateData, expected);
  EXPECT_EQ(data.quality, 42);
  // The callback line stands before that of fpm_enrol because it is called during the enrolment,
  // whose line ends with its result. The entry same_buffer=yes shows that the quality is asked for
  // the very buffer that was enrolled.
  EXPECT_EQ(trace(), (Lines{"fpm_open -> 0", "fpm_set_collect_times times=1 -> 0", "fpm_set_callback callback=set -> 0",
                            "callback first=1 second=1", "fpm_enrol template=set template_zero=yes -> 0",
                            "fpm_template_quality template=set same_buffer=yes -> 42"}));
}

TEST_F(FingerprintDriver, CollectTimesReachTheModuleWidenedWithoutSign) {
  // 200 doesn't fit a signed byte; widened with its sign it would reach the module as -56.
  reader.capture("0-0", 200);
  EXPECT_EQ(traceLine(1), "fpm_set_collect_times times=200 -> 0");
}

TEST_F(FingerprintDriver, TheTemplateIsAllFiveHundredTwelveBytesAsTheModuleLeftThem) {
  // Trailing zeros are not cut off: an enrolment that writes no bytes still yields 512 of them.
  const struct {
    std::string scenario;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"fpm_template\n", std::vector<std::uint8_t>(512, 0)},
      {"fpm_template_fill A5\n", std::vector<std::uint8_t>(512, 0xA5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    scenario(c.scenario);
    EXPECT_EQ(reader.capture("0-0", 1).templateData, c.expected);
  }
}

TEST_F(FingerprintDriver, QualityIsTheLowEightBitsOfTheRawResult) {
  const struct {
    const char* raw;
    // 0x1A5 is 421, and 421 - 256 leaves 165. -1 has all its bits set and gives 255, so a negative
    // result is a quality here and not a failure.
    int quality;
  } cases[] = {{"0x1A5", 165}, {"0x100", 0}, {"-1", 255}, {"0", 0}, {"0xFF", 255}, {"-0x80000000", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    scenario(std::string("fpm_template_quality ") + c.raw + "\n");
    EXPECT_EQ(reader.capture("0-0", 1).quality, c.quality);
  }
}

TEST_F(FingerprintDriver, CaptureStopsAtTheFirstFailure) {
  const struct {
    const char* scenario;
    const char* message;
    Lines calls;
  } cases[] = {
      {"fpm_open 1\n", "Cannot capture fingerprint: couldn't open device", {"fpm_open"}},
      {"fpm_open -3\n", "Cannot capture fingerprint: couldn't open device", {"fpm_open"}},
      {"fpm_set_collect_times 2\n", "Failed to set fingerprint collect times", {"fpm_open", "fpm_set_collect_times"}},
      {"fpm_enrol -1\n",
       "Error while enrolling fingerprint",
       {"fpm_open", "fpm_set_collect_times", "fpm_set_callback", "fpm_enrol"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    scenario(c.scenario);
    // Earlier cases have left their calls in the trace, so the calls of this one begin at this
    // count.
    const std::size_t before = calls().size();
    EXPECT_EQ(failureMessage([&] { reader.capture("0-0", 1); }), c.message);
    const Lines all = calls();
    EXPECT_EQ(Lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.calls);
  }
}

TEST_F(FingerprintDriver, TheResultOfSetCallbackIsNotExamined) {
  // A nonzero result from the open, the collect times or the enrolment ends a capture; from this
  // call it changes nothing, and the rating is still reached.
  scenario("fpm_set_callback 9\n");
  EXPECT_EQ(reader.capture("0-0", 1).templateData.size(), 512u);
  EXPECT_EQ(calls(), (Lines{"fpm_open", "fpm_set_collect_times", "fpm_set_callback", "callback", "fpm_enrol",
                            "fpm_template_quality"}));
}

TEST_F(FingerprintDriver, TheIdIsNotConsulted) {
  const std::vector<std::uint8_t> expected = reader.capture("0-0", 1).templateData;
  // A different number, no number, a card reader's id and an empty id all lead to the same
  // template.
  for (const char* id : {"0-7", "0-", "1-SIM0001", ""}) {
    EXPECT_EQ(reader.capture(id, 1).templateData, expected) << id;
  }
}

TEST_F(FingerprintDriver, CreatingAndDroppingADriverCallsNothing) {
  { [[maybe_unused]] HikvisionFingerprintReader unused; }
  // Covers the fixture's own reader as well, which was created before the block.
  EXPECT_TRUE(trace().empty());
}

TEST(FingerprintIdPrefix, IsZeroDash) {
  EXPECT_EQ(fingerprintIdPrefix(), "0-");
}

} // namespace
