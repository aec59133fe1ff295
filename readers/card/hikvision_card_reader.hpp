#pragma once

#include "readers/reader.hpp"
#include "readers/vendor_call.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

struct UsbDeviceInfo;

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
void sendStageCommand(std::int32_t handle, std::uint8_t first, std::uint8_t second);
