// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include "simulator/common/call_delays.hpp"
#include "simulator/common/scenario.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

/// What the simulated fingerprint module answers. Without a scenario: one module that opens,
/// tells it is a simulator and enrols the same template every time.
struct FingerprintScenario {
  std::int32_t openResult = 0;
  std::int32_t deviceInfoResult = 0;
  std::int32_t setCollectTimesResult = 0;
  std::int32_t setCallbackResult = 0;
  std::int32_t enrolResult = 0;
  std::int32_t templateQuality = 80;       ///< the raw result; only its low 8 bits are a quality
  std::string information;                 ///< written over the start of the 64-byte text
  std::vector<std::uint8_t> templateBytes; ///< written over the start of the 512-byte buffer
  CallDelays delays;
  bool traceErrorMode = false; ///< fpm_open traces the process's error mode
};

FingerprintScenario defaultFingerprintScenario();

/// The fingerprint calls that a `delay` line may name: every call of the module's SDK.
CallNames delayableFingerprintCalls();

/// Applies the "fpm_" keys of `lines`, and the delays of "fpm_" calls, to the default; every
/// other line belongs to the card half and is skipped. Throws ScenarioError.
FingerprintScenario fingerprintScenario(const std::vector<ScenarioLine>& lines);

} // namespace sim
