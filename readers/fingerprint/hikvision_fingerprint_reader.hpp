// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include "readers/reader.hpp"

#include <string>

/// "0-": the prefix of every fingerprint module id.
std::string fingerprintIdPrefix();

/// The fingerprint module driver. It holds nothing: the SDK opens its one module in each
/// operation, and the module is never closed.
class HikvisionFingerprintReader final : public FingerprintReader {
public:
  /// The attached module as the one device "0-0", or nothing when none opens.
  std::vector<Device> listDevices() override;
  /// Enrols one fingerprint; `id` is not consulted, the SDK has one module.
  FingerprintData capture(const std::string& id, std::uint8_t collectTimes) override;
};
