// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/json_output.hpp"
#include "app/options.hpp"
#include "readers/card/card_device_id.hpp"
#include "readers/card/hikvision_card_reader.hpp"
#include "readers/commands.hpp"
#include "readers/fingerprint/hikvision_fingerprint_reader.hpp"

#include <stdexcept>

void captureCommand(const ParsedOptions& options) {
  const std::string id = options.getString(captureOption);
  if (id.find(fingerprintIdPrefix()) == 0) {
    HikvisionFingerprintReader reader;
    printJson(reader.capture(id, 1).toJson());
  } else if (id.find(cardIdPrefix()) == 0) {
    const int wiegand = options.getInt(wiegandOption, 34);
    // The driver stops the USB SDK only after the result has been printed.
    HikvisionCardReader reader;
    printJson(reader.capture(id, wiegand).toJson());
  } else {
    throw std::runtime_error("Cannot find device with id " + id);
  }
}
