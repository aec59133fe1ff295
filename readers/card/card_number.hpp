// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>

/// The whole card value as ten decimal digits.
std::string formatWiegand34(std::uint32_t value);

/// Bits 16 to 23 as three digits, then bits 0 to 15 as five; bits 24 to 31 are dropped.
std::string formatWiegand26(std::uint32_t value);

/// The card value written for Wiegand type 34 or 26; any other type throws "bad wiegand N".
std::string formatCardNumber(std::uint32_t value, std::int32_t wiegand);
