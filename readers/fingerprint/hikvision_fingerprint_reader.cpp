// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/fingerprint/hikvision_fingerprint_reader.hpp"

#include "readers/fingerprint/fpm_sdk.h"

#include <stdexcept>

namespace {

// Does nothing with the values it is given; noexcept matches the callback type, which allows no
// exception into the SDK.
void VENDOR_CALL ignoreEnrolmentProgress(uint32_t, uint32_t) noexcept {}

} // namespace

std::string fingerprintIdPrefix() {
  return "0-";
}

std::vector<Device> HikvisionFingerprintReader::listDevices() {
  // A module that does not open counts as none attached, so the list is empty; capture throws in
  // the same case.
  if (fpm_open() != 0) {
    return {};
  }
  std::string information(FPM_DEVICE_INFO_SIZE, '\0');
  if (fpm_device_info(&information[0]) != 0) {
    throw std::runtime_error("Failed to retrieve device information");
  }
  // The underscore is searched in all 64 bytes, past a NUL too.
  std::string::size_type end = information.find('_');
  // Without an underscore the text ends at the first NUL, and without either `end` stays npos and
  // all 64 bytes are kept. "AB_12" gives "AB".
  if (end == std::string::npos) {
    end = information.find('\0');
  }

  Device device;
  device.id = fingerprintIdPrefix() + "0";
  device.kind = 0;
  device.description = information.substr(0, end);
  device.vendor = "HIKVISION";
  return {device};
}

FingerprintData HikvisionFingerprintReader::capture(const std::string& /*id*/, std::uint8_t collectTimes) {
  if (fpm_open() != 0) {
    throw std::runtime_error("Cannot capture fingerprint: couldn't open device");
  }
  if (fpm_set_collect_times(collectTimes) != 0) {
    throw std::runtime_error("Failed to set fingerprint collect times");
  }
  static_cast<void>(fpm_set_callback(ignoreEnrolmentProgress));

  FingerprintData result;
  // Sized before the call, because the SDK writes the template through a bare pointer.
  result.templateData.assign(FPM_TEMPLATE_SIZE, 0);
  if (fpm_enrol(result.templateData.data()) != 0) {
    throw std::runtime_error("Error while enrolling fingerprint");
  }
  // Only the low byte counts: a result of 0x0145 gives quality 0x45, which is 69.
  result.quality = static_cast<std::uint8_t>(fpm_template_quality(result.templateData.data()) & 0xFF);
  return result;
}
