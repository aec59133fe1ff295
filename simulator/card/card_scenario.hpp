// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include "simulator/common/call_delays.hpp"
#include "simulator/common/scenario.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim {

struct SimulatedUsbDevice {
  std::uint32_t vendorId = 0x0483;
  std::uint32_t productId = 0x5750;
  std::string vendor;
  std::string description;
  std::string serialNumber;
};

/// A failure's code and the text USB_SDK_GetErrorMsg gives for it.
struct SimulatedError {
  std::uint32_t code;
  std::optional<std::string> text; ///< unset gives the failure's own text
  bool textNull = false;           ///< the text is a null pointer
};

/// What the simulated USB SDK presents and how it answers. Without a scenario: one simulated
/// card reader that answers every capture with the same card.
struct CardScenario {
  std::vector<SimulatedUsbDevice> devices;
  std::set<std::string> failingCalls;
  SimulatedError failure{17, std::nullopt};      ///< of a failing call; its own text names the call
  SimulatedError noDevice{18, "no such device"}; ///< of a login to a device that is not attached
  CallDelays delays;
  std::int32_t loginHandle = 1;
  int successResult = 1; ///< what calls that succeed return; any nonzero value means success
  std::uint8_t cardValue[4] = {0x4E, 0x61, 0xBC, 0x00}; ///< bytes 6 to 9 of the card record
  std::string userName = "admin";
  std::string password = "80642";
  std::string probeLibrary;      ///< a library USB_SDK_Init loads, as an SDK may load its own
  std::string logFile;           ///< a file kept open from USB_SDK_Init to USB_SDK_Cleanup, one line a call
  bool scanLoginRecords = false; ///< each call traces what the login records on the stack hold
  bool traceErrorMode = false;   ///< USB_SDK_Init traces the process's error mode
};

CardScenario defaultCardScenario();

/// The card calls that a `delay` line may name: every call of the USB SDK.
CallNames delayableCardCalls();

/// Applies the card keys of `lines` to the default; keys beginning with "fpm_" belong to the
/// fingerprint half and are skipped. Throws ScenarioError.
CardScenario cardScenario(const std::vector<ScenarioLine>& lines);

} // namespace sim
