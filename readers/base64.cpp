// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/base64.hpp"

namespace {

// Turns each three bytes into four characters by cutting a 24-bit group into 6-bit indexes into
// this table, then pads what is left over to a full four. The text is appended, so what the output
// already holds stays.
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

void base64Encode(const std::uint8_t* data, std::size_t length, std::string& out) {
  if (length == 0) {
    return;
  }
  out.reserve(out.size() + 4 * ((length + 2) / 3) + 1);
  std::size_t index = 0;
  for (; index + 3 <= length; index += 3) {
    const std::uint32_t group =
        std::uint32_t{data[index]} << 16 | std::uint32_t{data[index + 1]} << 8 | data[index + 2];
    out += alphabet[group >> 18 & 0x3F];
    out += alphabet[group >> 12 & 0x3F];
    out += alphabet[group >> 6 & 0x3F];
    out += alphabet[group & 0x3F];
  }
  const std::size_t rest = length - index;
  if (rest == 0) {
    return;
  }
  // One or two bytes are left, and the missing ones count as zero bits. The single byte 0x4D gives
  // the indexes 19 and 16, so "TQ=="; with two bytes the third character carries data too.
  const std::uint32_t group = std::uint32_t{data[index]} << 16 | (rest == 2 ? std::uint32_t{data[index + 1]} << 8 : 0);
  out += alphabet[group >> 18 & 0x3F];
  out += alphabet[group >> 12 & 0x3F];
  out += rest == 2 ? alphabet[group >> 6 & 0x3F] : '=';
  out += '=';
}
