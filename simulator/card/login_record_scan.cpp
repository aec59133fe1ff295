// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "simulator/card/login_record_scan.hpp"

#include "readers/card/usb_sdk.h"
#include "simulator/common/process_probe.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

// The search reads the callers' frames byte by byte, their unused gaps included: the address
// sanitizer's guards around their locals are not faults of the tool.
#if defined(__GNUC__)
#define SIM_WHOLE_FRAMES __attribute__((noinline, no_sanitize("address")))
#elif defined(_MSC_VER)
#define SIM_WHOLE_FRAMES __declspec(noinline) __declspec(no_sanitize_address)
#else
#define SIM_WHOLE_FRAMES
#endif

namespace sim {
namespace {

SIM_WHOLE_FRAMES std::uint32_t littleEndian32(const volatile unsigned char* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

/// Whether the `size` bytes at `field` are `text` followed by zeros.
SIM_WHOLE_FRAMES bool fieldHolds(const volatile unsigned char* field, std::size_t size, const std::string& text) {
  for (std::size_t index = 0; index < size; ++index) {
    const unsigned char expected = index < text.size() ? static_cast<unsigned char>(text[index]) : 0;
    if (field[index] != expected) {
      return false;
    }
  }
  return true;
}

/// How many fields of a password's width, at any byte, hold `password` (not empty) and zeros
/// after it: a login record's, and each copy that a caller kept outside one (the login settings'
/// own buffer, say). Two such fields never overlap, as a password holds no zero byte.
SIM_WHOLE_FRAMES std::size_t fieldsHolding(const volatile unsigned char* from, std::uintptr_t end,
                                           const std::string& password) {
  constexpr std::size_t width = sizeof(UsbLoginInfo::password);
  std::size_t copies = 0;
  for (const volatile unsigned char* field = from; end - reinterpret_cast<std::uintptr_t>(field) >= width; ++field) {
    if (field[0] == static_cast<unsigned char>(password[0]) && fieldHolds(field, width, password)) {
      ++copies;
    }
  }
  return copies;
}

/// Whether a login record filled for the card reader (size, mode and the reader's ids), where
/// its alignment lets the tool keep one, has an all-zero password field.
SIM_WHOLE_FRAMES bool zeroLoginRecord(const volatile unsigned char* from, std::uintptr_t end) {
  const std::uint32_t header[] = {sizeof(UsbLoginInfo), USB_LOGIN_MODE, USB_CARD_READER_VENDOR_ID,
                                  USB_CARD_READER_PRODUCT_ID};
  const std::size_t step = alignof(UsbLoginInfo);
  const auto start = reinterpret_cast<std::uintptr_t>(from);
  const volatile unsigned char* record = from + (step - start % step) % step;
  for (; end - reinterpret_cast<std::uintptr_t>(record) >= sizeof(UsbLoginInfo); record += step) {
    bool matches = true;
    for (std::size_t field = 0; matches && field < 4; ++field) {
      matches = littleEndian32(record + 4 * field) == header[field];
    }
    if (matches &&
        fieldHolds(record + offsetof(UsbLoginInfo, password), sizeof(UsbLoginInfo::password), std::string())) {
      return true;
    }
  }
  return false;
}

} // namespace

std::string loginRecordsOnStack(const std::string& password) {
  const unsigned char here = 0;
  const std::uintptr_t end = stackEnd();
  if (end <= reinterpret_cast<std::uintptr_t>(&here) + sizeof(UsbLoginInfo)) {
    return " login_password=unknown password_copies=unknown";
  }
  const std::size_t copies = password.empty() ? 0 : fieldsHolding(&here, end, password);
  const char* found = copies > 0 ? "held" : zeroLoginRecord(&here, end) ? "zero" : "absent";
  return std::string(" login_password=") + found + " password_copies=" + std::to_string(copies);
}

} // namespace sim
