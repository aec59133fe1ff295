// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <json/value.h>
#include <string>

/// One attached reader as a driver reports it.
struct Device {
  virtual ~Device() = default;

  std::string id;
  std::int32_t kind = 0; ///< 0 fingerprint module, 1 card reader
  std::string description;
  std::string vendor;

  Json::Value toJson() const;
};
