// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/card/card_number.hpp"

#include <cstdio>
#include <stdexcept>

namespace {

// Writes a 32-bit card value as fixed-width decimal text, as one number or as two parts, depending
// on the Wiegand type. The width is a minimum, and the ten digits of the largest value fit the
// buffer.
std::string zeroPadded(unsigned long value, int digits) {
  char text[16];
  static_cast<void>(std::snprintf(text, sizeof text, "%0*lu", digits, value));
  return text;
}

} // namespace

std::string formatWiegand34(std::uint32_t value) {
  return zeroPadded(value, 10);
}

std::string formatWiegand26(std::uint32_t value) {
  // 0x00123456 gives 0x12 as "018" and 0x3456 as "13398", so "01813398".
  return zeroPadded(value >> 16 & 0xFFu, 3) + zeroPadded(value & 0xFFFFu, 5);
}

std::string formatCardNumber(std::uint32_t value, std::int32_t wiegand) {
  switch (wiegand) {
  case 34:
    return formatWiegand34(value);
  case 26:
    return formatWiegand26(value);
  default:
    // The type is shown unsigned, so -1 reads as 4294967295.
    throw std::runtime_error("bad wiegand " + std::to_string(static_cast<std::uint32_t>(wiegand)));
  }
}
