// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/json_output.hpp"
#include "app/options.hpp"
#include "readers/card/hikvision_card_reader.hpp"
#include "readers/commands.hpp"
#include "readers/fingerprint/hikvision_fingerprint_reader.hpp"

#include <stdexcept>

namespace {

std::vector<Device> listCardReaders() {
  // The driver, and with it the USB SDK, ends before any output is built.
  HikvisionCardReader reader;
  return reader.listDevices();
}

} // namespace

void listCommand(const ParsedOptions& options) {
  const std::string deviceClass = options.getString(listOption);
  std::vector<Device> devices;
  if (deviceClass == "fingerprint") {
    HikvisionFingerprintReader reader;
    devices = reader.listDevices();
  } else if (deviceClass == "card") {
    devices = listCardReaders();
  } else {
    throw std::runtime_error("unknown device class '" + deviceClass + "', use 'fingerprint' or 'card'");
  }

  Json::Value document;
  document["devices"] = Json::Value(Json::arrayValue);
  for (const Device& device : devices) {
    document["devices"].append(device.toJson());
  }
  printJson(document);
}
