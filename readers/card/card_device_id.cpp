// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/card/card_device_id.hpp"

#include <stdexcept>

namespace {

// Builds and takes apart card reader ids: the fixed prefix and then the serial number, so "1-ABC"
// names "ABC". The limit is inclusive: 48 bytes pass and 49 throw. An id of the prefix alone gives
// an empty serial number, not an error.
constexpr std::string::size_type maxSerialNumberLength = 48;

} // namespace

std::string cardIdPrefix() {
  return "1-";
}

std::string parseCardDeviceId(const std::string& id) {
  const std::string prefix = cardIdPrefix();
  if (id.size() < prefix.size() || id.compare(0, prefix.size(), prefix) != 0) {
    throw std::runtime_error("Invalid device id string " + id);
  }
  std::string serialNumber = id.substr(prefix.size());
  if (serialNumber.size() > maxSerialNumberLength) {
    throw std::runtime_error("Device id string is too long");
  }
  return serialNumber;
}
