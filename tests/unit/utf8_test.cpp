// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/utf8.hpp"
#include "tests/support/utf8_encoding.hpp"

#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>

namespace {

// Tests UTF-8 handling with a table of expected UTF-16, a table of repaired bytes, and random code
// points encoded and decoded again. The tables spell bytes as spaced hex, which this helper turns
// into a string, so ill-formed input stays readable. It stops at the first token that is not hex,
// so an empty text gives an empty string and a typing slip silently shortens the input.
std::string fromHex(const std::string& hex) {
  std::istringstream in(hex);
  std::string bytes;
  // An integer, because extracting into a char would read one character instead of a hex number.
  unsigned int byte = 0;
  while (in >> std::hex >> byte) {
    bytes.push_back(static_cast<char>(byte));
  }
  return bytes;
}

// One row of the UTF-16 table. Code points above U+FFFF take two units in the expected text, and
// the name identifies the row when it fails.
struct DecodingCase {
  const char* name;
  const char* bytes; // in hex
  std::u16string text;
};

} // namespace

// Each maximal ill-formed subpart is one U+FFFD, and the byte that cut a sequence short starts
// the next one: the same as Python's bytes.decode("utf-8", "replace").
TEST(Utf8, EachMaximalIllFormedSubpartBecomesOneReplacementCharacter) {
  const DecodingCase cases[] = {
      {"empty", "", u""},
      {"well-formed of each length", "41 C3 A9 E2 82 AC F0 9F 94 91", u"A\u00E9\u20AC\U0001F511"},
      {"U+FFFD itself", "EF BF BD", u"\uFFFD"},
      {"the last code point", "F4 8F BF BF", u"\U0010FFFF"},
      // Each end of the second byte's range after E0, ED and F0, and U+10000, the first code
      // point of two UTF-16 units.
      {"E0 below its range", "E0 9F BF", u"\uFFFD\uFFFD\uFFFD"},
      {"the first of three bytes", "E0 A0 80", u"\u0800"},
      {"the last before the surrogates", "ED 9F BF", u"\uD7FF"},
      {"the first after the surrogates", "EE 80 80", u"\uE000"},
      {"F0 below its range", "F0 8F BF BF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"the first of four bytes", "F0 90 80 80", std::u16string{0xD800, 0xDC00}},
      {"a lone continuation byte", "80", u"\uFFFD"},
      {"two continuation bytes", "BF 80", u"\uFFFD\uFFFD"},
      {"overlong lead C0", "C0 80", u"\uFFFD\uFFFD"},
      {"overlong lead C1", "C1 BF", u"\uFFFD\uFFFD"},
      {"overlong three bytes", "E0 80 80", u"\uFFFD\uFFFD\uFFFD"},
      {"overlong four bytes", "F0 80 80 80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a surrogate", "ED A0 80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "F4 90 80 80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead F5", "F5 80 80 80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead FF", "FF", u"\uFFFD"},
      {"cut two-byte sequence at the end", "C3", u"\uFFFD"},
      {"cut two-byte sequence before ASCII", "C3 41", u"\uFFFDA"},
      {"cut three-byte sequence", "E2 82", u"\uFFFD"},
      {"cut three-byte sequence before ASCII", "E2 82 41", u"\uFFFDA"},
      {"cut four-byte sequence", "F0 9F", u"\uFFFD"},
      {"cut four-byte sequence after three", "F0 9F 94", u"\uFFFD"},
      {"cut four-byte sequence before ASCII", "F0 9F 94 41 42", u"\uFFFDAB"},
      {"a lead breaks a sequence", "E2 C3 A9", u"\uFFFD\u00E9"},
      {"Windows-1252 text", "63 61 66 E9 20 6F 6B", u"caf\uFFFD ok"},
  };
  for (const DecodingCase& decoding : cases) {
    EXPECT_EQ(utf8::toUtf16(fromHex(decoding.bytes)), decoding.text) << decoding.name;
  }
}

// What the documents carry: each bad subpart one U+FFFD, every byte after it kept.
TEST(Utf8, ValidUtf8ReplacesBadSubpartsAndKeepsEverythingElse) {
  // EF BF BD is U+FFFD in UTF-8. The trailing 78 79 7A shows that a cut sequence does not swallow
  // the bytes after it.
  const struct {
    const char* name;
    const char* bytes;    // in hex
    const char* expected; // in hex
  } cases[] = {
      {"a lone continuation byte", "41 80 78 79 7A", "41 EF BF BD 78 79 7A"},
      {"FF", "41 FF 78 79 7A", "41 EF BF BD 78 79 7A"},
      {"a cut two-byte sequence", "41 C3 78 79 7A", "41 EF BF BD 78 79 7A"},
      {"a cut three-byte sequence", "41 E2 82 78 79 7A", "41 EF BF BD 78 79 7A"},
      {"a cut four-byte sequence", "41 F0 9F 78 79 7A", "41 EF BF BD 78 79 7A"},
      {"three of four bytes", "41 F0 9F 94 78 79 7A", "41 EF BF BD 78 79 7A"},
      {"a surrogate", "41 ED A0 80 78 79 7A", "41 EF BF BD EF BF BD EF BF BD 78 79 7A"},
      {"an overlong slash", "41 C0 AF 78 79 7A", "41 EF BF BD EF BF BD 78 79 7A"},
      {"U+FFFD itself", "41 EF BF BD 78 79 7A", "41 EF BF BD 78 79 7A"},
      {"at the very end", "41 E2 82", "41 EF BF BD"},
      {"well-formed of each length", "41 C3 A9 E2 82 AC F0 9F 94 91 78 79 7A",
       "41 C3 A9 E2 82 AC F0 9F 94 91 78 79 7A"},
  };
  for (const auto& text : cases) {
    EXPECT_EQ(utf8::toValidUtf8(fromHex(text.bytes)), fromHex(text.expected)) << text.name;
  }
}

// Random code points of every length, encoded by the tests' own encoder, decode to themselves
// and keep their exact bytes as valid UTF-8.
TEST(Utf8, WellFormedTextDecodesToItsCodePoints) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(20261221);
  std::uniform_int_distribution<std::uint32_t> anyCodePoint(0, 0x10FFFF);
  for (int round = 0; round < 1000; ++round) {
    std::string bytes;
    std::u32string expected;
    for (int index = 0; index < 8; ++index) {
      // Unshifted draws would be four-byte code points about 94% of the time. Shifting right by 0
      // to 20 bits brings in the shorter lengths; a shift of 20 leaves only 0 or 1.
      std::uint32_t codePoint = anyCodePoint(random) >> (random() % 21);
      // Surrogates have no well-formed UTF-8 encoding and would not decode to themselves, so they
      // become U+E000, the first code point after their range.
      if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
        codePoint = 0xE000;
      }
      expected.push_back(codePoint);
      bytes += encodeUtf8(codePoint);
    }
    std::u32string decoded;
    std::size_t position = 0;
    // The loop relies on nextCodePoint moving position forward on each call; it would not end
    // otherwise.
    while (position < bytes.size()) {
      decoded.push_back(utf8::nextCodePoint(bytes, position));
    }
    ASSERT_EQ(decoded, expected) << "round " << round;
    ASSERT_EQ(utf8::toValidUtf8(bytes), bytes) << "round " << round;
  }
}
