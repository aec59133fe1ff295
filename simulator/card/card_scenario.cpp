// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "simulator/card/card_scenario.hpp"

#include "readers/card/usb_sdk.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace sim {
namespace {

// A constant table, so that loading the simulator cannot throw before the process starts.
#define USB_SDK_CALL(result, name, parameters, arguments) #name,
// Each line of the call list expands to its quoted name and a comma, so a call added to the list
// appears here without further change.
constexpr std::string_view cardCalls[] = {
#include "readers/card/usb_sdk_calls.h"
};
#undef USB_SDK_CALL

// The calls that report the latest failure, which a scenario cannot make fail themselves. Taking
// each function's address has the compiler check that it is one of the SDK's calls.
#define CALL_NAME(call) (static_cast<void>(&(call)), #call)
// The comma expression in the macro drops the address and leaves the name as the element's value.
constexpr std::string_view errorReports[] = {CALL_NAME(USB_SDK_GetLastError), CALL_NAME(USB_SDK_GetErrorMsg)};
#undef CALL_NAME

} // namespace

// Covers the whole call list, including the two error reports that canFail excludes: they can be
// delayed but not made to fail.
CallNames delayableCardCalls() {
  return {std::begin(cardCalls), std::end(cardCalls)};
}

namespace {

// True for a listed call that is not an error report: USB_SDK_Login passes, while
// USB_SDK_GetErrorMsg and an unlisted name do not.
bool canFail(const std::string& call) {
  return std::find(std::begin(cardCalls), std::end(cardCalls), call) != std::end(cardCalls) &&
         std::find(std::begin(errorReports), std::end(errorReports), call) == std::end(errorReports);
}

/// `error_code N`, `error_text "T"` and `error_text null` and their like for another failure.
void errorLine(const ScenarioLine& line, bool code, SimulatedError& error) {
  expectArguments(line, 1);
  const Token& token = line.arguments[0];
  if (code) {
    // The range starts at 1, so a scenario cannot give a failure the code 0.
    error.code = static_cast<std::uint32_t>(integerArgument(line, token, 1, 0xFFFFFFFF));
    return;
  }
  // Only the bare word null stands for a missing text; "null" in quotes is the four-letter text
  // itself.
  error.textNull = !token.quoted && token.value == "null";
  error.text = error.textNull ? std::nullopt : std::optional<std::string>(textArgument(line, token));
}

std::string fieldText(const ScenarioLine& line, const Token& token, std::size_t fieldSize) {
  std::string text = textArgument(line, token);
  // A text may fill its field completely, as the SDK's records allow: 32 bytes fit a 32-byte
  // field, 33 do not.
  if (text.size() > fieldSize) {
    fail(line, token.name + " is longer than its " + std::to_string(fieldSize) + "-byte field");
  }
  return text;
}

// The attributes may come in any order, a repeated one overwrites the earlier value, and one left
// out keeps the default of SimulatedUsbDevice.
SimulatedUsbDevice deviceLine(const ScenarioLine& line) {
  SimulatedUsbDevice device;
  for (const Token& token : line.arguments) {
    if (token.name == "vendor_id") {
      device.vendorId = static_cast<std::uint32_t>(integerArgument(line, token, 0, 0xFFFFFFFF));
    } else if (token.name == "product_id") {
      device.productId = static_cast<std::uint32_t>(integerArgument(line, token, 0, 0xFFFFFFFF));
    } else if (token.name == "vendor") {
      device.vendor = fieldText(line, token, 32);
    } else if (token.name == "description") {
      device.description = fieldText(line, token, 32);
    } else if (token.name == "serial") {
      device.serialNumber = fieldText(line, token, 48);
    } else {
      // Names the offending attribute, or shows the value when the token has no name.
      fail(line, "device takes vendor_id=, product_id=, vendor=, description= and serial=, not '" +
                     (token.name.empty() ? token.value : token.name) + "'");
    }
  }
  return device;
}

} // namespace

// The scenario before any line is applied: one reader with recognisable simulator texts, its other
// fields left at their defaults.
CardScenario defaultCardScenario() {
  CardScenario scenario;
  SimulatedUsbDevice reader;
  reader.vendor = "Simulator (no real reader)";
  reader.description = "Simulated card reader";
  reader.serialNumber = "SIM0001";
  scenario.devices.push_back(reader);
  return scenario;
}

CardScenario cardScenario(const std::vector<ScenarioLine>& lines) {
  CardScenario scenario = defaultCardScenario();
  bool devicesGiven = false;
  for (const ScenarioLine& line : lines) {
    const std::string& key = line.key;
    if (key.compare(0, 4, "fpm_") == 0) {
      continue;
    }
    if (key == "device" || key == "no_devices") {
      if (!devicesGiven) {
        scenario.devices.clear();
        devicesGiven = true;
      }
      if (key == "device") {
        scenario.devices.push_back(deviceLine(line));
      } else {
        expectArguments(line, 0);
      }
    } else if (key == "fail") {
      expectArguments(line, 1);
      if (!canFail(line.arguments[0].value)) {
        fail(line, "'" + line.arguments[0].value + "' is not a call that can fail");
      }
      scenario.failingCalls.insert(line.arguments[0].value);
    } else if (key == "error_code" || key == "error_text") {
      errorLine(line, key == "error_code", scenario.failure);
    } else if (key == "no_device_error_code" || key == "no_device_error_text") {
      errorLine(line, key == "no_device_error_code", scenario.noDevice);
    } else if (key == "delay") {
      // A delay of a fingerprint call belongs to the fingerprint half.
      if (delayedCall(line).compare(0, 4, "fpm_") != 0) {
        scenario.delays.add(line, delayableCardCalls());
      }
    } else if (key == "login_handle") {
      expectArguments(line, 1);
      scenario.loginHandle = static_cast<std::int32_t>(integerArgument(line, line.arguments[0], INT32_MIN, INT32_MAX));
    } else if (key == "success_result") {
      expectArguments(line, 1);
      scenario.successResult = static_cast<int>(integerArgument(line, line.arguments[0], INT32_MIN, INT32_MAX));
      if (scenario.successResult == 0) {
        fail(line, "success_result must not be 0, the value of a failure");
      }
    } else if (key == "card_value") {
      expectArguments(line, 4);
      const std::vector<std::uint8_t> bytes = byteArguments(line, 0);
      std::memcpy(scenario.cardValue, bytes.data(), sizeof scenario.cardValue);
    } else if (key == "user") {
      expectArguments(line, 1);
      scenario.userName = textArgument(line, line.arguments[0]);
    } else if (key == "load_library") {
      expectArguments(line, 1);
      scenario.probeLibrary = textArgument(line, line.arguments[0]);
    } else if (key == "log_file") {
      expectArguments(line, 1);
      scenario.logFile = textArgument(line, line.arguments[0]);
    } else if (key == "scan_login_records") {
      expectArguments(line, 0);
      scenario.scanLoginRecords = true;
    } else if (key == "trace_error_mode") {
      expectArguments(line, 0);
      scenario.traceErrorMode = true;
    } else if (key == "password") {
      expectArguments(line, 1);
      scenario.password = textArgument(line, line.arguments[0]);
    } else {
      fail(line, "unknown key '" + key + "'");
    }
  }
  return scenario;
}

} // namespace sim
