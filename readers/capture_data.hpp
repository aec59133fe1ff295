// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <json/value.h>
#include <string>
#include <vector>

/// The number of one presented card, written for a Wiegand type.
struct CardData {
  std::string cardId;

  Json::Value toJson() const;
};

/// One fingerprint template, every byte the module returned, with its quality.
struct FingerprintData {
  std::vector<std::uint8_t> templateData;
  std::uint8_t quality = 0;

  Json::Value toJson() const;
};
