// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

// What the card driver builds on the USB SDK, internal to the driver and its tests.

#include "readers/card/usb_sdk.h"
#include "readers/device.hpp"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

/// The two values of configuration command 256, which tells the reader where a card read stands.
struct StagePair {
  std::uint8_t first;
  std::uint8_t second;
};

/// Sent after login, before the card is read.
constexpr StagePair stageBeforeCardRead{2, 3};
/// Sent when the card has been read.
constexpr StagePair stageCardRead{3, 3};
/// Sent when reading the card failed.
constexpr StagePair stageCardReadFailed{3, 2};

/// The SDK's text for its latest failure; empty when the SDK gives none.
std::string usbSdkErrorText();

/// What the enumeration callback collects: the supported readers, and the first exception the
/// callback caught, which must not cross the SDK's frames. The driver rethrows it once the SDK
/// call has returned; it wins over the call's own result.
struct CardReaderCollection {
  std::vector<Device> devices;
  std::exception_ptr failure;
};

/// Enumeration callback: appends each supported reader to the CardReaderCollection that `user`
/// points to; with a null `user` it collects nothing.
void VENDOR_CALL collectCardReader(UsbDeviceInfo* info, void* user) noexcept;

/// Sends configuration command 256 with the two stage values; its result is ignored.
void sendStageCommand(std::int32_t handle, StagePair stage);
