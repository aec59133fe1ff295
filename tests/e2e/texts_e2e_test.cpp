#include "tests/e2e/e2e_fixture.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class TextsEndToEnd : public EndToEnd {};

/// Bytes that are not UTF-8, as the tool gets them from an SDK or a command line, and what the
/// document carries for them: one U+FFFD for each ill-formed subpart, nothing after it lost.
struct BadText {
  const char* name;
  std::string bytes;
  std::string json;
};

const std::vector<BadText>& badTexts() {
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

/// `bytes` as a quoted text of a scenario file, every byte outside printable ASCII escaped.
std::string quoted(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      text += c;
    } else {
      text += std::string("\\x") + digits[byte >> 4U] + digits[byte & 0xFU];
    }
  }
  return text + "\"";
}

} // namespace

TEST_F(TextsEndToEnd, TextsOfTheSdksKeepEveryByteAfterABadOne) {
  for (const BadText& text : badTexts()) {
    SCOPED_TRACE(text.name);
    scenario("device vendor=" + quoted(text.bytes) + " description=" + quoted(text.bytes) +
             " serial=" + quoted(text.bytes) + "\n");
    expectDocument(run({"--list", "card"}), 0,
                   R"({"devices":[{"description":")" + text.json + R"(","id":"1-)" + text.json +
                       R"(","type":"card","vendor":")" + text.json + R"("}]})");

    scenario("fail USB_SDK_EnumDevice\nerror_text " + quoted(text.bytes) + "\n");
    expectDocument(run({"--list", "card"}), 2,
                   R"({"error_code":2,"error_message":"Failed to enumerate devices: )" + text.json + R"("})");

    scenario("fpm_info " + quoted(text.bytes + "_SIM-FP-0001") + "\n");
    expectDocument(run({"--list", "fingerprint"}), 0,
                   R"({"devices":[{"description":")" + text.json +
                       R"(","id":"0-0","type":"fingerprint","vendor":"HIKVISION"}]})");
  }
}

TEST_F(TextsEndToEnd, EchoedValuesKeepTheirClosingQuote) {
  for (const BadText& text : badTexts()) {
    SCOPED_TRACE(text.name);
    expectDocument(run({"--list", text.bytes}), 2,
                   R"({"error_code":2,"error_message":"unknown device class ')" + text.json +
                       R"(', use 'fingerprint' or 'card'"})");
    expectDocument(run({"--capture", text.bytes}), 2,
                   R"({"error_code":2,"error_message":"Cannot find device with id )" + text.json + R"("})");
    expectDocument(run({"--wiegand", text.bytes}), 1,
                   R"({"error_code":1,"error_message":"the argument (')" + text.json +
                       R"(') for option '--wiegand' is invalid"})");
  }
}

TEST_F(TextsEndToEnd, ABadSequenceThatEndsAFullFieldIsReplacedWithinIt) {
  const std::string vendor = std::string(30, 'V') + "\xF0\x9F";      // 32 bytes, the whole field
  const std::string description = std::string(30, 'D') + "\xE2\x82"; // 32 bytes
  const std::string serial = std::string(47, 'S') + "\xC3";          // 48 bytes
  scenario("device vendor=" + quoted(vendor) + " description=" + quoted(description) + " serial=" + quoted(serial) +
           "\n");
  expectDocument(run({"--list", "card"}), 0,
                 R"({"devices":[{"description":")" + std::string(30, 'D') + R"(\ufffd","id":"1-)" +
                     std::string(47, 'S') + R"(\ufffd","type":"card","vendor":")" + std::string(30, 'V') +
                     R"(\ufffd"}]})");
}

TEST_F(TextsEndToEnd, ASerialNumberThatIsNotUtf8ListsWithAReplacementAndThatIdNamesNoReader) {
  scenario("device serial=" + quoted("A\xC3xyz") + "\n");
  expectDocument(run({"--list", "card"}), 0,
                 R"({"devices":[{"description":"","id":"1-A\ufffdxyz","type":"card","vendor":""}]})");
  expectDocument(run({"--capture", "1-A\xEF\xBF\xBDxyz"}), 2,
                 R"({"error_code":2,"error_message":"Failed to login no such device"})");
}
