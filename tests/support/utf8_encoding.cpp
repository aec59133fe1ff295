// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/support/utf8_encoding.hpp"

// Chooses the length by the code point's range and puts six bits in each following byte; U+00E9
// takes the two-byte branch and gives C3 A9.
std::string encodeUtf8(char32_t codePoint) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (codePoint < 0x80) {
    return {byte(codePoint)};
  }
  if (codePoint < 0x800) {
    return {byte(0xC0 | (codePoint >> 6U)), byte(0x80 | (codePoint & 0x3FU))};
  }
  if (codePoint < 0x10000) {
    return {byte(0xE0 | (codePoint >> 12U)), byte(0x80 | ((codePoint >> 6U) & 0x3FU)),
            byte(0x80 | (codePoint & 0x3FU))};
  }
  // For example, U+1F511 gives F0 9F 94 91.
  return {byte(0xF0 | (codePoint >> 18U)), byte(0x80 | ((codePoint >> 12U) & 0x3FU)),
          byte(0x80 | ((codePoint >> 6U) & 0x3FU)), byte(0x80 | (codePoint & 0x3FU))};
}
