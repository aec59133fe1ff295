#pragma once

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

/// What the simulated USB SDK presents and how it answers. Without a scenario: one simulated
/// card reader that answers every capture with the same card.
struct CardScenario {
  std::vector<SimulatedUsbDevice> devices;
  std::set<std::string> failingCalls;
  std::uint32_t errorCode = 17;
  std::optional<std::string> errorText; ///< the text for errorCode; unset gives a text per call
  bool errorTextNull = false;
  std::int32_t loginHandle = 1;
  int successResult = 1; ///< what calls that succeed return; any nonzero value means success
  std::uint8_t cardValue[4] = {0x4E, 0x61, 0xBC, 0x00}; ///< bytes 6 to 9 of the card record
  std::string userName = "admin";
  std::string password = "80642";
  std::string probeLibrary;      ///< a library USB_SDK_Init loads, as an SDK may load its own
  std::string logFile;           ///< a file kept open from USB_SDK_Init to USB_SDK_Cleanup, one line a call
  bool scanLoginRecords = false; ///< each call traces what the login records on the stack hold
};

CardScenario defaultCardScenario();

/// Applies the card keys of `lines` to the default; keys beginning with "fpm_" belong to the
/// fingerprint half and are skipped. Throws ScenarioError.
CardScenario cardScenario(const std::vector<ScenarioLine>& lines);

} // namespace sim
