// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// A stand-in for the card reader vendor's USB SDK: presents the USB devices of a scenario,
// answers logins and card reads, and traces every call with the record contents it was given.
// Each call takes its name for the scenario and the trace from __func__: the name its
// declaration in readers/card/usb_sdk_calls.h gives it.
#include "readers/card/usb_sdk.h"
#include "simulator/card/login_record_scan.hpp"
#include "simulator/common/process_probe.hpp"
#include "simulator/common/trace.hpp"
#include "simulator/whole_scenario.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t scenarioErrorCode = 90;
constexpr std::uint32_t refusedLoginCode = 16;

struct SdkState {
  sim::CardScenario scenario = sim::defaultCardScenario();
  std::uint32_t lastError = 0;
  std::string lastErrorText;
  bool lastErrorTextNull = false;
  std::FILE* log = nullptr; ///< the scenario's log_file, open from USB_SDK_Init to USB_SDK_Cleanup
};

SdkState& state() {
  static SdkState sdk;
  return sdk;
}

/// Traces one call and, as an SDK keeps a log of its own, writes it to the open log file.
void traceCall(std::string line) {
  if (state().scenario.scanLoginRecords) {
    line.insert(std::min(line.find(' '), line.size()), sim::loginRecordsOnStack(state().scenario.password));
  }
  sim::trace(line);
  if (std::FILE* log = state().log) {
    static_cast<void>(std::fputs((line + "\n").c_str(), log));
    static_cast<void>(std::fflush(log));
  }
}

void closeLog() {
  SdkState& sdk = state();
  if (sdk.log != nullptr) {
    static_cast<void>(std::fclose(sdk.log));
    sdk.log = nullptr;
  }
}

void recordFailure(std::uint32_t code, const std::string& text) {
  SdkState& sdk = state();
  sdk.lastError = code;
  sdk.lastErrorText = text;
  sdk.lastErrorTextNull = false;
}

/// A failure as the scenario words it becomes the latest error; `ownText` unless it gives a text.
void recordScenarioError(const sim::SimulatedError& error, const std::string& ownText) {
  recordFailure(error.code, error.text.value_or(ownText));
  state().lastErrorTextNull = error.textNull;
}

/// A failure of `call` as the scenario words it becomes the latest error.
void recordScenarioFailure(const char* call) {
  recordScenarioError(state().scenario.failure, std::string("simulated failure of ") + call);
}

/// Waits as long as the scenario makes `call` wait before it answers.
void delay(const char* call) {
  state().scenario.delays.waitBeforeAnswering(call);
}

/// Whether the scenario makes `call` fail; if so the failure becomes the latest error.
bool failing(const char* call) {
  if (state().scenario.failingCalls.count(call) == 0) {
    return false;
  }
  recordScenarioFailure(call);
  return true;
}

/// The result of `call`: 0 when the scenario makes it fail, else the scenario's success value.
int outcome(const char* call) {
  return failing(call) ? 0 : state().scenario.successResult;
}

using sim::pointer;
using sim::result;

/// A text field as a reader takes it: up to its first NUL or the end of the field.
template <std::size_t Size> std::string fieldText(const char (&field)[Size]) {
  return std::string(field, std::find(field, field + Size, '\0'));
}

/// Whether a text field holds `text` as a reader takes it, compared in place: the simulator
/// keeps no copy of a password on its own stack, where the scan of the callers' frames would
/// find it.
template <std::size_t Size> bool fieldEquals(const char (&field)[Size], const std::string& text) {
  const char* end = std::find(field, field + Size, '\0');
  return static_cast<std::size_t>(end - field) == text.size() && std::equal(field, end, text.begin());
}

/// Whether every byte of a text field after its text is zero.
template <std::size_t Size> bool paddedWithZeros(const char (&field)[Size]) {
  const char* end = std::find(field, field + Size, '\0');
  return std::all_of(end, field + Size, [](char c) { return c == 0; });
}

template <std::size_t Size> void setField(char (&field)[Size], const std::string& text) {
  std::memcpy(field, text.data(), std::min(text.size(), Size));
}

/// Whether an attached device has the vendor id, product id and serial number of the login.
bool attached(const UsbLoginInfo& info) {
  const std::string serialNumber = fieldText(info.serialNumber);
  const std::vector<sim::SimulatedUsbDevice>& devices = state().scenario.devices;
  return std::any_of(devices.begin(), devices.end(), [&](const sim::SimulatedUsbDevice& device) {
    // The serial number as the device's own field holds it: up to its first NUL.
    return device.vendorId == info.vendorId && device.productId == info.productId &&
           device.serialNumber.substr(0, device.serialNumber.find('\0')) == serialNumber;
  });
}

std::string describeInput(std::uint32_t command, const UsbConfigInput* input) {
  if (input == nullptr) {
    return " input=null";
  }
  std::string text = " condition=" + pointer(input->condition) +
                     " condition_size=" + std::to_string(input->conditionSize) +
                     " input_size=" + std::to_string(input->inputSize) +
                     " input_zero=" + sim::allZero(input->reserved, sizeof input->reserved);
  const auto* bytes = static_cast<const std::uint8_t*>(input->inputBuffer);
  if (bytes == nullptr) {
    return text + " input=null";
  }
  std::uint32_t size = 0;
  std::memcpy(&size, bytes, sizeof size);
  if (command == USB_COMMAND_STAGE && input->inputSize >= sizeof(UsbStageInfo)) {
    text += " stage_size=" + std::to_string(size) + " stage=" + std::to_string(bytes[4]) + "," +
            std::to_string(bytes[5]) + "," + std::to_string(bytes[6]) + "," + std::to_string(bytes[7]) +
            " stage_zero=" + sim::allZero(bytes + 8, sizeof(UsbStageInfo) - 8);
  } else if (command == USB_COMMAND_READ_CARD && input->inputSize >= sizeof(UsbCardRequest)) {
    text += " request_size=" + std::to_string(size) + " request=" + std::to_string(bytes[4]) +
            " request_zero=" + sim::allZero(bytes + 5, sizeof(UsbCardRequest) - 5);
  }
  return text;
}

std::string describeOutput(const UsbConfigOutput* output) {
  if (output == nullptr) {
    return " output=null";
  }
  std::string text = " output_size=" + std::to_string(output->outputSize) +
                     " output_zero=" + sim::allZero(output->reserved, sizeof output->reserved);
  const auto* bytes = static_cast<const std::uint8_t*>(output->outputBuffer);
  if (bytes == nullptr) {
    return text + " card=null";
  }
  if (output->outputSize >= sizeof(UsbCardInfo)) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes, sizeof size);
    text += " card_size=" + std::to_string(size) + " card_zero=" + sim::allZero(bytes + 4, sizeof(UsbCardInfo) - 4);
  }
  return text;
}

} // namespace

extern "C" {

int VENDOR_CALL USB_SDK_Init(void) noexcept {
  closeLog();
  SdkState& sdk = state();
  sdk = SdkState{};
  try {
    sdk.scenario = sim::readWholeScenario().card;
  } catch (const sim::ScenarioError& error) {
    recordFailure(scenarioErrorCode, error.what());
    traceCall(std::string(__func__) + " scenario_error=" + sim::quoted(error.what()) + result(0));
    return 0;
  }
  if (!sdk.scenario.logFile.empty()) {
    sdk.log = std::fopen(sdk.scenario.logFile.c_str(), "ab");
  }
  // The error mode as the SDK finds it when it starts: whether a crash inside it would wait on a
  // dialog.
  std::string loaded = sdk.scenario.traceErrorMode ? " " + sim::errorMode() : std::string();
  if (!sdk.scenario.probeLibrary.empty()) {
    loaded +=
        " load_library=" + sim::quoted(sdk.scenario.probeLibrary) + " " + sim::probeLibrary(sdk.scenario.probeLibrary);
  }
  delay(__func__);
  const int ready = outcome(__func__);
  traceCall(std::string(__func__) + loaded + result(ready));
  return ready;
}

int VENDOR_CALL USB_SDK_Cleanup(void) noexcept {
  delay(__func__);
  const int done = outcome(__func__);
  // Where the tool's output stands when the SDK stops: before or after its document.
  traceCall(std::string(__func__) + sim::standardOutputPosition() + result(done));
  closeLog();
  return done;
}

uint32_t VENDOR_CALL USB_SDK_GetLastError(void) noexcept {
  delay(__func__);
  const std::uint32_t code = state().lastError;
  traceCall(std::string(__func__) + " -> " + std::to_string(code));
  return code;
}

const char* VENDOR_CALL USB_SDK_GetErrorMsg(uint32_t code) noexcept {
  delay(__func__);
  SdkState& sdk = state();
  static std::string text;
  const char* answer = nullptr;
  if (code == 0) {
    text = "no error";
    answer = text.c_str();
  } else if (code == sdk.lastError) {
    text = sdk.lastErrorText;
    answer = sdk.lastErrorTextNull ? nullptr : text.c_str();
  } else {
    text = "unknown error code " + std::to_string(code);
    answer = text.c_str();
  }
  traceCall(std::string(__func__) + " code=" + std::to_string(code) + " -> " +
            (answer == nullptr ? std::string("null") : sim::quoted(text)));
  return answer;
}

int VENDOR_CALL USB_SDK_EnumDevice(UsbEnumCallback callback, void* user) noexcept {
  delay(__func__);
  const sim::CardScenario& scenario = state().scenario;
  if (callback != nullptr) {
    for (const sim::SimulatedUsbDevice& device : scenario.devices) {
      UsbDeviceInfo info;
      std::memset(&info, 0, sizeof info);
      info.size = sizeof info;
      info.vendorId = device.vendorId;
      info.productId = device.productId;
      setField(info.vendorName, device.vendor);
      setField(info.description, device.description);
      setField(info.serialNumber, device.serialNumber);
      callback(&info, user);
    }
  }
  const int done = outcome(__func__);
  traceCall(std::string(__func__) + " callback=" + pointer(reinterpret_cast<const void*>(callback)) +
            " user=" + pointer(user) + " devices=" + std::to_string(scenario.devices.size()) + result(done));
  return done;
}

int32_t VENDOR_CALL USB_SDK_Login(UsbLoginInfo* info, UsbLoginResult* loginResult) noexcept {
  delay(__func__);
  const sim::CardScenario& scenario = state().scenario;
  std::string line = __func__;
  bool accepted = info != nullptr && loginResult != nullptr;
  if (info == nullptr) {
    line += " info=null";
  } else {
    const bool passwordMatches = fieldEquals(info->password, scenario.password);
    accepted = accepted && passwordMatches && fieldText(info->userName) == scenario.userName;
    const bool zeros = paddedWithZeros(info->userName) && paddedWithZeros(info->password) &&
                       paddedWithZeros(info->serialNumber) &&
                       sim::allZero(info->reserved, sizeof info->reserved) == "yes";
    line += " size=" + std::to_string(info->size) + " mode=" + std::to_string(info->mode) +
            " vendor_id=" + sim::hex(info->vendorId) + " product_id=" + sim::hex(info->productId) +
            " user=" + sim::quoted(fieldText(info->userName)) +
            " password=" + (passwordMatches ? "match" : "mismatch") +
            " serial=" + sim::quoted(fieldText(info->serialNumber)) + " zero_padding=" + (zeros ? "yes" : "no");
  }
  if (loginResult == nullptr) {
    line += " result=null";
  } else {
    line += " result_size=" + std::to_string(loginResult->size) +
            " result_zero=" + sim::allZero(loginResult->reserved, sizeof loginResult->reserved);
  }

  std::int32_t handle = scenario.loginHandle;
  if (failing(__func__)) {
    handle = -1;
  } else if (info != nullptr && !attached(*info)) {
    recordScenarioError(scenario.noDevice, std::string());
    handle = -1;
  } else if (!accepted) {
    recordFailure(refusedLoginCode, "the reader refused the user name or password");
    handle = -1;
  } else if (handle < 0) {
    recordScenarioFailure(__func__);
  }
  traceCall(line + result(handle));
  return handle;
}

int VENDOR_CALL USB_SDK_Logout(int32_t handle) noexcept {
  delay(__func__);
  const int done = outcome(__func__);
  traceCall(std::string(__func__) + " handle=" + std::to_string(handle) + result(done));
  return done;
}

int VENDOR_CALL USB_SDK_SetDeviceConfig(int32_t handle, uint32_t command, UsbConfigInput* input,
                                        UsbConfigOutput* output) noexcept {
  delay(__func__);
  const int done = outcome(__func__);
  traceCall(std::string(__func__) + " handle=" + std::to_string(handle) + " command=" + std::to_string(command) +
            describeInput(command, input) + describeOutput(output) + result(done));
  return done;
}

int VENDOR_CALL USB_SDK_GetDeviceConfig(int32_t handle, uint32_t command, UsbConfigInput* input,
                                        UsbConfigOutput* output) noexcept {
  delay(__func__);
  const std::string line = std::string(__func__) + " handle=" + std::to_string(handle) +
                           " command=" + std::to_string(command) + describeInput(command, input) +
                           describeOutput(output);
  const int done = outcome(__func__);
  if (done != 0 && command == USB_COMMAND_READ_CARD && output != nullptr && output->outputBuffer != nullptr &&
      output->outputSize >= sizeof(UsbCardInfo)) {
    std::memcpy(static_cast<std::uint8_t*>(output->outputBuffer) + 6, state().scenario.cardValue, 4);
  }
  traceCall(line + result(done));
  return done;
}

} // extern "C"
