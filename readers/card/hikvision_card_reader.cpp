// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/card/hikvision_card_reader.hpp"

#include "readers/card/card_device_id.hpp"
#include "readers/card/card_number.hpp"
#include "readers/card/login_settings.hpp"
#include "readers/card/secure_zero.hpp"
#include "readers/card/usb_sdk_helpers.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Lists USB card readers and reads one card through the vendor's USB SDK, which is held
// initialized for the lifetime of the reader object. Listing gathers the devices through a
// callback; capturing takes an id made by that listing, logs in to the device, reads the card
// between two stage commands, logs out and formats the number. Records passed to the SDK start
// zeroed and then get their own size where they have a size field.
template <typename Record> Record zeroed() {
  Record record; // NOLINT(cppcoreguidelines-pro-type-member-init): memset also zeroes the padding
  std::memset(&record, 0, sizeof record);
  return record;
}

/// A text field up to its first NUL or the end of the field, never past it.
template <std::size_t Size> std::string fieldText(const char (&field)[Size]) {
  return std::string(field, std::find(field, field + Size, '\0'));
}

/// Copies `size` bytes into a zero-filled field; a text that fills the field gets no NUL.
template <std::size_t Size> void setField(char (&field)[Size], const char* text, std::size_t size) {
  std::memcpy(field, text, std::min(size, Size));
}

template <std::size_t Size> void setField(char (&field)[Size], const std::string& text) {
  setField(field, text.data(), text.size());
}

// The SDK's text is fetched at the moment of this call; when it has none, the message is the
// prefix alone.
std::runtime_error sdkFailure(const std::string& prefix) {
  return std::runtime_error(prefix + usbSdkErrorText());
}

// Built by shifts, so the result does not depend on the machine's byte order: 78 56 34 12 becomes
// 0x12345678.
std::uint32_t littleEndian32(const std::uint8_t (&bytes)[4]) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

} // namespace

std::string usbSdkErrorText() {
  const char* text = USB_SDK_GetErrorMsg(USB_SDK_GetLastError());
  // A null text becomes an empty one, since a std::string must not be built from null.
  return text != nullptr ? std::string(text) : std::string();
}

// Called by the SDK during enumeration, with the collection as its user pointer. No exception may
// leave it, so the first one is stored for listDevices() to rethrow, and devices reported after
// that are ignored. A null collection, as capture() passes, gathers nothing.
void VENDOR_CALL collectCardReader(UsbDeviceInfo* info, void* user) noexcept {
  auto* collection = static_cast<CardReaderCollection*>(user);
  if (collection == nullptr || info == nullptr || collection->failure) {
    return;
  }
  if (info->vendorId != USB_CARD_READER_VENDOR_ID || info->productId != USB_CARD_READER_PRODUCT_ID) {
    return;
  }
  try {
    Device device;
    // The same form that parseCardDeviceId() takes apart, so a listed id can be given to capture()
    // as it is.
    device.id = cardIdPrefix() + fieldText(info->serialNumber);
    device.kind = 1;
    device.description = fieldText(info->description);
    device.vendor = fieldText(info->vendorName);
    collection->devices.push_back(device);
  } catch (...) {
    collection->failure = std::current_exception();
  }
}

// The result is ignored, so a device that refuses a stage does not stop the capture. The input
// record points at a local one, which lives until the call returns.
void sendStageCommand(std::int32_t handle, StagePair stagePair) {
  UsbStageInfo stage = zeroed<UsbStageInfo>();
  stage.size = sizeof stage;
  stage.first = stagePair.first;
  stage.firstSet = 1;
  stage.second = stagePair.second;
  stage.secondSet = 1;
  UsbConfigInput input = zeroed<UsbConfigInput>();
  input.inputBuffer = &stage;
  input.inputSize = sizeof stage;
  static_cast<void>(USB_SDK_SetDeviceConfig(handle, USB_COMMAND_STAGE, &input, nullptr));
}

// When this throws, the destructor does not run, so cleanup is called only after a successful
// initialization.
HikvisionCardReader::HikvisionCardReader() {
  if (USB_SDK_Init() == 0) {
    throw sdkFailure("Failed to initialize USB SDK: ");
  }
}

HikvisionCardReader::~HikvisionCardReader() {
  static_cast<void>(USB_SDK_Cleanup());
}

std::vector<Device> HikvisionCardReader::listDevices() {
  CardReaderCollection collection;
  const int enumerated = USB_SDK_EnumDevice(collectCardReader, &collection);
  // Looked at before the SDK's result, because the stored exception is the actual cause whatever
  // the enumeration returned.
  if (collection.failure) {
    std::rethrow_exception(collection.failure);
  }
  if (enumerated == 0) {
    throw sdkFailure("Failed to enumerate devices: ");
  }
  // A member of a local object is not moved from implicitly, so without the move the list would be
  // copied.
  return std::move(collection.devices);
}

CardData HikvisionCardReader::capture(const std::string& id, std::int32_t wiegand) {
  // An id that is malformed or too long throws here, before the device is touched.
  const std::string serialNumber = parseCardDeviceId(id);
  LoginSettings settings = loginSettingsFromEnvironment();

  UsbLoginInfo login = zeroed<UsbLoginInfo>();
  login.size = sizeof login;
  login.mode = USB_LOGIN_MODE;
  login.vendorId = USB_CARD_READER_VENDOR_ID;
  login.productId = USB_CARD_READER_PRODUCT_ID;
  setField(login.userName, settings.userName());
  // A serial number as long as the field fills it and leaves no terminating NUL.
  setField(login.serialNumber, serialNumber);
  UsbLoginResult loginResult = zeroed<UsbLoginResult>();
  loginResult.size = sizeof loginResult;

  // Enumerating with no list collects nothing; the SDK only needs to have looked.
  if (USB_SDK_EnumDevice(collectCardReader, nullptr) == 0) {
    throw sdkFailure("Failed to enumerate devices ");
  }
  // Copied in only now, so that no failure before the login leaves it in the record; from here
  // on the record holds the one copy, which is wiped as soon as the SDK no longer needs it.
  setField(login.password, settings.password(), settings.passwordSize());
  settings.wipePassword();
  const std::int32_t handle = USB_SDK_Login(&login, &loginResult);
  // Comes before the handle is checked, so the password is wiped after a failed login too.
  secureZero(login.password, sizeof login.password);
  if (handle < 0) {
    throw sdkFailure("Failed to login ");
  }

  UsbCardRequest request = zeroed<UsbCardRequest>();
  request.size = sizeof request;
  request.request = USB_CARD_REQUEST_READ;
  UsbCardInfo card = zeroed<UsbCardInfo>();
  card.size = sizeof card;
  // The input and output records hold only pointers to the request and card records, which
  // therefore have to outlive the read.
  UsbConfigInput input = zeroed<UsbConfigInput>();
  input.inputBuffer = &request;
  input.inputSize = sizeof request;
  UsbConfigOutput output = zeroed<UsbConfigOutput>();
  output.outputBuffer = &card;
  output.outputSize = sizeof card;

  sendStageCommand(handle, stageBeforeCardRead);
  if (USB_SDK_GetDeviceConfig(handle, USB_COMMAND_READ_CARD, &input, &output) == 0) {
    // The handle is a plain number that nothing releases by itself, so this path has to log out
    // before it throws, as the successful one does below.
    sendStageCommand(handle, stageCardReadFailed);
    static_cast<void>(USB_SDK_Logout(handle));
    throw sdkFailure("Failed to capture card ");
  }
  sendStageCommand(handle, stageCardRead);
  const std::uint32_t value = littleEndian32(card.cardValue);
  static_cast<void>(USB_SDK_Logout(handle));

  // An unsupported Wiegand type is found only here, after the card has been read; the logout comes
  // first, so that this exception leaves no login open.
  return CardData{formatCardNumber(value, wiegand)};
}
