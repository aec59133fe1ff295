// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include "readers/reader.hpp"

#include <cstdint>
#include <string>

/// The card reader driver. Creating it starts the vendor USB SDK, destroying it stops it, so
/// the SDK is in use exactly while a driver object exists.
class HikvisionCardReader final : public CardReader {
public:
  /// Throws "Failed to initialize USB SDK: " + the SDK's text when the SDK cannot start.
  HikvisionCardReader();
  ~HikvisionCardReader();
  HikvisionCardReader(const HikvisionCardReader&) = delete;
  HikvisionCardReader& operator=(const HikvisionCardReader&) = delete;

  /// The attached card readers, in the SDK's order, with ids "1-" + serial number.
  std::vector<Device> listDevices() override;
  /// Logs in to the reader `id` names, reads one card and writes its number for `wiegand`.
  CardData capture(const std::string& id, std::int32_t wiegand) override;
};
