// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include "readers/capture_data.hpp"
#include "readers/device.hpp"

#include <cstdint>
#include <string>
#include <vector>

/// A reader that can list the attached devices of its kind. Drivers are local objects of their
/// concrete class and are never destroyed through these bases, hence the protected destructors.
class Sentrel {
public:
  virtual std::vector<Device> listDevices() = 0;

protected:
  Sentrel() = default;
  ~Sentrel() = default;
  Sentrel(const Sentrel&) = default;
  Sentrel& operator=(const Sentrel&) = default;
};

class CardReader : public Sentrel {
public:
  /// Reads one card on the reader `id` names; `wiegand` chooses how its number is written.
  virtual CardData capture(const std::string& id, std::int32_t wiegand) = 0;

protected:
  CardReader() = default;
  ~CardReader() = default;
  CardReader(const CardReader&) = default;
  CardReader& operator=(const CardReader&) = default;
};

class FingerprintReader : public Sentrel {
public:
  /// Takes one fingerprint; `collectTimes` collections make one enrolment.
  virtual FingerprintData capture(const std::string& id, std::uint8_t collectTimes) = 0;

protected:
  FingerprintReader() = default;
  ~FingerprintReader() = default;
  FingerprintReader(const FingerprintReader&) = default;
  FingerprintReader& operator=(const FingerprintReader&) = default;
};
