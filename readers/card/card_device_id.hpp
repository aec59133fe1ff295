// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

/// "1-": the prefix of every card reader id; the serial number follows it.
std::string cardIdPrefix();

/// The serial number that a card reader id names. Throws std::runtime_error for an id without
/// the card prefix or with a serial number longer than the SDK's 48-byte field.
std::string parseCardDeviceId(const std::string& id);
