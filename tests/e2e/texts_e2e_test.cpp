// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/e2e/e2e_fixture.hpp"
#include "tests/support/utf8_encoding.hpp"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Feeds ill-formed and valid UTF-8 to the tool, through the simulated SDKs and through the command
// line, and compares the JSON documents it prints. The shared table pairs raw bytes with their
// expected JSON form, and the tests place both into scenarios, arguments and expected documents.
// Further tests cover sequences cut off at the end of a field, the use of a listed id for a
// capture, and random valid texts.
class TextsEndToEnd : public EndToEnd {};

/// Bytes that are not UTF-8, as the tool gets them from an SDK or a command line, and what the
/// document carries for them: one U+FFFD for each ill-formed subpart, nothing after it lost.
struct BadText {
  const char* name;
  std::string bytes;
  std::string json;
};

const std::vector<BadText>& badTexts() {
  // In the last column the doubled backslash gives the six characters of a JSON escape, not the
  // encoded character. E2 82 begins a three-byte sequence, so both bytes together count as one
  // ill-formed subpart and give one replacement. A character after a hex escape must not be a hex
  // digit, or the literal would take it into the escape.
  static const std::vector<BadText> texts = {
      {"a lone continuation byte", "A\x80xyz", "A\\ufffdxyz"},
      {"FF", "A\xFFxyz", "A\\ufffdxyz"},
      {"C3 before ASCII", "A\xC3xyz", "A\\ufffdxyz"},
      {"E2 82 before ASCII", "A\xE2\x82xyz", "A\\ufffdxyz"},
      {"F0 9F before ASCII", "A\xF0\x9Fxyz", "A\\ufffdxyz"},
      {"Windows-1252", "caf\xE9 ok", "caf\\ufffd ok"},
      {"Windows-1252 German", "Ger\xE4t nicht gefunden", "Ger\\ufffdt nicht gefunden"},
  };
  return texts;
}

} // namespace

TEST_F(TextsEndToEnd, TextsOfTheSdksKeepEveryByteAfterABadOne) {
  for (const BadText& text : badTexts()) {
    SCOPED_TRACE(text.name);
    // One run covers three fields, and the serial also shows up in the id behind "1-".
    scenario("device vendor=" + scenarioText(text.bytes) + " description=" + scenarioText(text.bytes) +
             " serial=" + scenarioText(text.bytes) + "\n");
    expectDocument(run({"--list", "card"}), 0,
                   R"({"devices":[{"description":")" + text.json + R"(","id":"1-)" + text.json +
                       R"(","type":"card","vendor":")" + text.json + R"("}]})");

    // The failing call brings the SDK's error text into the message, a different way into the
    // document than the device fields.
    scenario("fail USB_SDK_EnumDevice\nerror_text " + scenarioText(text.bytes) + "\n");
    expectDocument(run({"--list", "card"}), 2,
                   R"({"error_code":2,"error_message":"Failed to enumerate devices: )" + text.json + R"("})");

    // The description is expected to hold only what stands before "_SIM-FP-0001", so the bad bytes
    // must not hide where that suffix begins.
    scenario("fpm_info " + scenarioText(text.bytes + "_SIM-FP-0001") + "\n");
    expectDocument(run({"--list", "fingerprint"}), 0,
                   R"({"devices":[{"description":")" + text.json +
                       R"(","id":"0-0","type":"fingerprint","vendor":"HIKVISION"}]})");
  }
}

TEST_F(TextsEndToEnd, EchoedValuesKeepTheirClosingQuote) {
  for (const BadText& text : badTexts()) {
    SCOPED_TRACE(text.name);
    // The message goes on after the echoed value, here with a quote, so a replacement that took
    // too many bytes would show in the text behind it.
    expectDocument(run({"--list", text.bytes}), 2,
                   R"({"error_code":2,"error_message":"unknown device class ')" + text.json +
                       R"(', use 'fingerprint' or 'card'"})");
    expectDocument(run({"--capture", text.bytes}), 2,
                   R"({"error_code":2,"error_message":"Cannot find device with id )" + text.json + R"("})");
    // An argument refused by the option parser ends with 1, while the two unknown names above end
    // with 2.
    expectDocument(run({"--wiegand", text.bytes}), 1,
                   R"({"error_code":1,"error_message":"the argument (')" + text.json +
                       R"(') for option '--wiegand' is invalid"})");
  }
}

TEST_F(TextsEndToEnd, ABadSequenceThatEndsAFullFieldIsReplacedWithinIt) {
  // F0 9F announces four bytes, but the field ends after two. The missing ones must not be sought
  // in whatever follows the field; the two bytes become one replacement.
  const std::string vendor = std::string(30, 'V') + "\xF0\x9F";      // 32 bytes, the whole field
  const std::string description = std::string(30, 'D') + "\xE2\x82"; // 32 bytes
  const std::string serial = std::string(47, 'S') + "\xC3";          // 48 bytes
  scenario("device vendor=" + scenarioText(vendor) + " description=" + scenarioText(description) +
           " serial=" + scenarioText(serial) + "\n");
  expectDocument(run({"--list", "card"}), 0,
                 R"({"devices":[{"description":")" + std::string(30, 'D') + R"(\ufffd","id":"1-)" +
                     std::string(47, 'S') + R"(\ufffd","type":"card","vendor":")" + std::string(30, 'V') +
                     R"(\ufffd"}]})");
}

TEST_F(TextsEndToEnd, ASerialNumberThatIsNotUtf8ListsWithAReplacementAndThatIdNamesNoReader) {
  scenario("device serial=" + scenarioText("A\xC3xyz") + "\n");
  expectDocument(run({"--list", "card"}), 0,
                 R"({"devices":[{"description":"","id":"1-A\ufffdxyz","type":"card","vendor":""}]})");
  // EF BF BD is U+FFFD in UTF-8, the id as the list shows it. The reader's serial has C3 in that
  // place, so the bytes differ and the login finds no device.
  expectDocument(run({"--capture", "1-A\xEF\xBF\xBDxyz"}), 2,
                 R"({"error_code":2,"error_message":"Failed to login no such device"})");
}

// Valid UTF-8 of every length, drawn at random, comes back as exactly its bytes.
TEST_F(TextsEndToEnd, ValidUtf8TextsArriveExactly) {
  // The fixed seed and the plain remainder, in place of a library distribution, give the same
  // texts on each run, so a failure can be repeated.
  std::mt19937 random(20261221);
  // The ranges cover encodings of one, two, three, three and four bytes. They leave out the
  // surrogates D800 to DFFF, which UTF-8 cannot encode, and the control characters.
  const char32_t ranges[][2] = {{0x20, 0x7E}, {0xA0, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFD}, {0x10000, 0x10FFFF}};
  for (int round = 0; round < 10; ++round) {
    std::string text;
    // The last character is added at 23 bytes or fewer and takes at most 4, so a text has 24 to 27
    // bytes and fits the 32-byte description without being cut.
    while (text.size() < 24) {
      const auto& range = ranges[random() % 5];
      // The added 1 makes the upper bound reachable: 0x20 to 0x7E gives 95 values, with remainders
      // 0 to 94.
      text += encodeUtf8(range[0] + static_cast<char32_t>(random() % (range[1] - range[0] + 1)));
    }
    scenario("device description=" + scenarioText(text) + "\n");
    const ToolRun listed = run({"--list", "card"});
    ASSERT_EQ(listed.exitCode, 0);
    // Parsing undoes JSON escapes, which quotes and backslashes from the first range need, so the
    // comparison is with the plain bytes.
    Json::Value document;
    ASSERT_TRUE(Json::Reader().parse(listed.out, document)) << listed.out;
    EXPECT_EQ(document["devices"][0]["description"].asString(), text) << listed.out;
  }
}
