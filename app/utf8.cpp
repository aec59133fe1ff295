// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/utf8.hpp"

namespace utf8 {
namespace {

struct LeadByte {
  int continuationBytes;
  unsigned char secondMin; // the range of the byte after the lead, which rules out overlong forms,
  unsigned char secondMax; // surrogates and code points above U+10FFFF
};

// The well-formed sequences of the Unicode Standard, by their lead byte; false for a byte that
// starts none.
bool describe(unsigned char lead, LeadByte& out) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    out = {1, 0x80, 0xBF};
  } else if (lead == 0xE0) {
    out = {2, 0xA0, 0xBF};
  } else if (lead == 0xED) {
    out = {2, 0x80, 0x9F};
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    out = {2, 0x80, 0xBF};
  } else if (lead == 0xF0) {
    out = {3, 0x90, 0xBF};
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    out = {3, 0x80, 0xBF};
  } else if (lead == 0xF4) {
    out = {3, 0x80, 0x8F};
  } else {
    return false;
  }
  return true;
}

} // namespace

char32_t nextCodePoint(std::string_view bytes, std::size_t& position) {
  const auto lead = static_cast<unsigned char>(bytes[position++]);
  if (lead < 0x80) {
    return lead;
  }
  LeadByte form{};
  if (!describe(lead, form)) {
    return replacementCharacter;
  }
  char32_t codePoint = lead & (0x3FU >> form.continuationBytes);
  for (int index = 0; index < form.continuationBytes; ++index) {
    if (position == bytes.size()) {
      return replacementCharacter;
    }
    const auto next = static_cast<unsigned char>(bytes[position]);
    const unsigned char min = index == 0 ? form.secondMin : 0x80;
    const unsigned char max = index == 0 ? form.secondMax : 0xBF;
    if (next < min || next > max) {
      // The byte that broke the sequence starts the next one.
      return replacementCharacter;
    }
    codePoint = (codePoint << 6U) | (next & 0x3FU);
    ++position;
  }
  return codePoint;
}

std::u16string toUtf16(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  std::size_t position = 0;
  while (position < bytes.size()) {
    const char32_t codePoint = nextCodePoint(bytes, position);
    if (codePoint < 0x10000) {
      text.push_back(static_cast<char16_t>(codePoint));
    } else {
      const char32_t offset = codePoint - 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 + (offset >> 10U)));
      text.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FFU)));
    }
  }
  return text;
}

std::string toValidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t position = 0;
  while (position < bytes.size()) {
    const std::size_t start = position;
    if (nextCodePoint(bytes, position) == replacementCharacter) {
      text += "\xEF\xBF\xBD"; // U+FFFD, whether it stood there or replaces a bad subpart
    } else {
      text.append(bytes.substr(start, position - start));
    }
  }
  return text;
}

} // namespace utf8
