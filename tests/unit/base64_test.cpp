// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/base64.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Compares base64Encode with known results. The helper takes the output string by value and
// returns it, so a test can begin with text already in it and see that the encoder appends.
std::string encode(const std::vector<std::uint8_t>& bytes, std::string out = "") {
  base64Encode(bytes.data(), bytes.size(), out);
  return out;
}

} // namespace

TEST(Base64, EncodesWithStandardAlphabetAndPadding) {
  EXPECT_EQ(encode({}), "");
  EXPECT_EQ(encode({'M'}), "TQ==");
  EXPECT_EQ(encode({'M', 'a'}), "TWE=");
  EXPECT_EQ(encode({'M', 'a', 'n'}), "TWFu");
  // These bits split into 62, 63, 62, 63, which covers both characters that are neither letters
  // nor digits.
  EXPECT_EQ(encode({0xFB, 0xFF, 0xBF}), "+/+/");
  EXPECT_EQ(encode({0, 0, 0, 0}), "AAAAAA==");
}

TEST(Base64, AppendsWithoutClearing) {
  EXPECT_EQ(encode({'M', 'a', 'n'}, "prefix:"), "prefix:TWFu");
  EXPECT_EQ(encode({}, "kept"), "kept");
}

TEST(Base64, FullTemplateIs684CharactersWithOnePad) {
  std::vector<std::uint8_t> bytes(512);
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    bytes[index] = static_cast<std::uint8_t>(index);
  }
  const std::string text = encode(bytes);
  // 512 bytes are 170 groups of three and two bytes over, so 171 groups of four characters.
  ASSERT_EQ(text.size(), 684u);
  EXPECT_EQ(text.substr(0, 8), "AAECAwQF");
  // The last two bytes are FE FF, as the cast wraps the index at 256.
  EXPECT_EQ(text.substr(680), "/v8=");
  EXPECT_NE(text[682], '=');
}
