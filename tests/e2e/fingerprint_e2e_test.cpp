// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/e2e/e2e_fixture.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Takes three bytes at a time as one 24-bit group and cuts it into four 6-bit indices into the
// alphabet: FB FF 10 gives 62, 63, 60, 16, which is "+/8Q".
std::string base64(const std::vector<std::uint8_t>& bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t left = bytes.size() - at;
    // In a last group of one or two bytes the absent ones count as zero bits; `left` guards the
    // reads past the end and later decides where '=' replaces a character.
    std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16;
    group |= left > 1 ? static_cast<std::uint32_t>(bytes[at + 1]) << 8 : 0;
    group |= left > 2 ? bytes[at + 2] : 0;
    text += alphabet[(group >> 18) & 63];
    text += alphabet[(group >> 12) & 63];
    text += left > 1 ? alphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? alphabet[group & 63] : '=';
  }
  return text;
}

/// The template the simulator enrols when no scenario says otherwise.
std::vector<std::uint8_t> defaultTemplate() {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(512);
  // The values start 3, 10, 17 and wrap at a byte: index 36 gives 255, index 37 gives 262 & 0xFF =
  // 6. The step 7 is odd, so all 256 values occur before the second half repeats the first.
  for (int index = 0; index < 512; ++index) {
    bytes.push_back(static_cast<std::uint8_t>((index * 7 + 3) & 0xFF));
  }
  return bytes;
}

// The whole output is compared as text, so member order and the lack of blanks matter. Base64 has
// no quote or backslash, so the text needs no JSON escaping here.
std::string fingerprintDocument(const std::vector<std::uint8_t>& templateBytes, int quality) {
  return "{\"fingerprint\":\"" + base64(templateBytes) + "\",\"quality\":" + std::to_string(quality) + "}";
}

/// The "fingerprint" member of a printed capture result.
std::string printedFingerprint(const std::string& out) {
  const std::string start = "{\"fingerprint\":\"";
  // Any other document, such as an error, yields an empty text, so a caller's length check fails
  // instead of looking at a wrong slice.
  if (out.rfind(start, 0) != 0) {
    return "";
  }
  return out.substr(start.size(), out.find('"', start.size()) - start.size());
}

// The calls of a successful capture, in trace order. The callback's entry stands before that of
// fpm_enrol; a failing fpm_enrol is expected to leave no callback entry at all.
const Lines fullCapture = {"fpm_open",  "fpm_set_collect_times", "fpm_set_callback", "callback",
                           "fpm_enrol", "fpm_template_quality"};

class FingerprintEndToEnd : public EndToEnd {};

TEST_F(FingerprintEndToEnd, ListReportsTheOneModuleOrNone) {
  const struct {
    std::optional<std::string> scenario;
    int exitCode;
    std::string json;
    Lines calls;
  } cases[] = {
      {std::nullopt,
       0,
       R"({"devices":[{"description":"Simulated fingerprint module","id":"0-0","type":"fingerprint","vendor":"HIKVISION"}]})",
       {"fpm_open", "fpm_device_info"}},
      {"fpm_info \"ABC_123\"\n",
       0,
       R"({"devices":[{"description":"ABC","id":"0-0","type":"fingerprint","vendor":"HIKVISION"}]})",
       {"fpm_open", "fpm_device_info"}},
      {"fpm_info \"ABC\\0DEF_GHI\"\n",
       0,
       R"({"devices":[{"description":"ABC\u0000DEF","id":"0-0","type":"fingerprint","vendor":"HIKVISION"}]})",
       {"fpm_open", "fpm_device_info"}},
      {"fpm_open 1\n", 0, R"({"devices":[]})", {"fpm_open"}},
      {"fpm_device_info 1\n",
       2,
       R"({"error_code":2,"error_message":"Failed to retrieve device information"})",
       {"fpm_open", "fpm_device_info"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario.value_or("no scenario"));
    // A scenario stays in force for later runs, so the case without one has to come first in the
    // table; further down it would run with its predecessor's scenario.
    if (c.scenario) {
      scenario(*c.scenario);
    }
    expectDocument(run({"--list", "fingerprint"}), c.exitCode, c.json);
    EXPECT_EQ(calls(), c.calls);
  }
}

// To the tool a bad scenario looks like an fpm_open that returns 1, hence the ordinary empty list.
// The reason can be read from the trace alone, and the comment line counts in its line number.
TEST_F(FingerprintEndToEnd, AMalformedScenarioListsNoModuleAndTheTraceSaysWhy) {
  scenario("# first line\nfpm_colour 3\n");
  expectDocument(run({"--list", "fingerprint"}), 0, R"({"devices":[]})");
  EXPECT_EQ(trace().size(), 1u);
  const std::string line = traceLine(0);
  EXPECT_EQ(line.rfind("fpm_open scenario_error=\"scenario ", 0), 0u) << line;
  EXPECT_NE(line.find("line 2: unknown key 'fpm_colour'\" -> 1"), std::string::npos) << line;
}

TEST_F(FingerprintEndToEnd, CaptureEnrolsOnceAndPrintsAllTheTemplateWithItsQuality) {
  // What follows "0-" does not select anything: another number or nothing at all captures from the
  // same module.
  for (const char* id : {"0-0", "0-7", "0-"}) {
    SCOPED_TRACE(id);
    const ToolRun result = run({"--capture", id});
    expectDocument(result, 0, fingerprintDocument(defaultTemplate(), 80));
    const std::string fingerprint = printedFingerprint(result.out);
    // 512 bytes are 170 full groups and one of two bytes: 171 * 4 = 684 characters, the last of
    // them the single '='. A template cut short or padded would miss one of these two numbers.
    ASSERT_EQ(fingerprint.size(), 684u);
    EXPECT_EQ(fingerprint.find('='), 683u);
    // Whole lines are compared, not just call names, to pin the arguments too: one collect time, a
    // zeroed buffer for the enrolment, and that same buffer for the quality.
    EXPECT_EQ(trace(),
              (Lines{"fpm_open -> 0", "fpm_set_collect_times times=1 -> 0", "fpm_set_callback callback=set -> 0",
                     "callback first=1 second=1", "fpm_enrol template=set template_zero=yes -> 0",
                     "fpm_template_quality template=set same_buffer=yes -> 80"}));
  }
}

TEST_F(FingerprintEndToEnd, CapturePrintsTheZerosTheModuleLeftAndTheLowEightBitsOfTheQuality) {
  // The scenario supplies three bytes; the other 509 must be printed as zeros, not trimmed. The
  // three encode to "+/8Q", which brings both non-alphanumeric characters of the alphabet into the
  // output.
  std::vector<std::uint8_t> templateBytes(512, 0);
  templateBytes[0] = 0xFB;
  templateBytes[1] = 0xFF;
  templateBytes[2] = 0x10;
  const struct {
    const char* raw;
    // The raw value modulo 256: 0x1A5 is 421, and 421 - 256 = 165; 0x100 leaves 0; -1 has all its
    // bits set and leaves 255.
    int quality;
  } cases[] = {{"0x1A5", 165}, {"0x100", 0}, {"-1", 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    scenario(std::string("fpm_template FB FF 10\nfpm_template_quality ") + c.raw + "\n");
    expectDocument(run({"--capture", "0-0"}), 0, fingerprintDocument(templateBytes, c.quality));
  }
}

// Each scenario makes one call fail, and the expected calls end with that one: nothing may be
// called after a failure.
TEST_F(FingerprintEndToEnd, CaptureFailuresStopTheEnrolment) {
  const struct {
    const char* scenario;
    const char* message;
    Lines calls;
  } cases[] = {
      {"fpm_open 1\n", "Cannot capture fingerprint: couldn't open device", {"fpm_open"}},
      {"fpm_set_collect_times 1\n", "Failed to set fingerprint collect times", {"fpm_open", "fpm_set_collect_times"}},
      {"fpm_enrol 1\n",
       "Error while enrolling fingerprint",
       {"fpm_open", "fpm_set_collect_times", "fpm_set_callback", "fpm_enrol"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    scenario(c.scenario);
    expectDocument(run({"--capture", "0-0"}), 2,
                   std::string(R"({"error_code":2,"error_message":")") + c.message + "\"}");
    EXPECT_EQ(calls(), c.calls);
  }
}

TEST_F(FingerprintEndToEnd, WiegandIsNotReadForAFingerprintButMustStillParse) {
  expectDocument(run({"--capture", "0-0", "--wiegand", "37"}), 0, fingerprintDocument(defaultTemplate(), 80));
  EXPECT_EQ(calls(), fullCapture);

  expectDocument(run({"--capture", "0-0", "--wiegand", "abc"}), 1,
                 R"({"error_code":1,"error_message":"the argument ('abc') for option '--wiegand' is invalid"})");
  // The bad number is refused while the command line is parsed, before any SDK call, and so has
  // code 1 instead of the 2 of a device failure.
  EXPECT_TRUE(trace().empty());
}

} // namespace
