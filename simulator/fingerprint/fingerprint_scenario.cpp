// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "simulator/fingerprint/fingerprint_scenario.hpp"

#include "readers/fingerprint/fpm_sdk.h"

#include <cstdint>
#include <iterator>
#include <string_view>

namespace sim {
namespace {

// A constant table, so that loading the simulator cannot throw before the process starts.
#define FPM_SDK_CALL(ordinal, result, name, parameters, arguments) #name,
// The included list expands through the macro above into one quoted name and comma per SDK call,
// so a call added to that list can be delayed without a change here.
constexpr std::string_view delayableCalls[] = {
#include "readers/fingerprint/fpm_sdk_calls.h"
};
#undef FPM_SDK_CALL

} // namespace

CallNames delayableFingerprintCalls() {
  return {std::begin(delayableCalls), std::end(delayableCalls)};
}

namespace {

// Both -1 and 0xFFFFFFFF are accepted and give the same result, -1.
std::int32_t callResult(const ScenarioLine& line) {
  expectArguments(line, 1);
  // Signed or unsigned, so that any 32-bit pattern can be given.
  return static_cast<std::int32_t>(integerArgument(line, line.arguments[0], INT32_MIN, UINT32_MAX));
}

} // namespace

FingerprintScenario defaultFingerprintScenario() {
  FingerprintScenario scenario;
  scenario.information = "Simulated fingerprint module_SIM-FP-0001";
  // The pattern starts 3, 10, 17 and wraps after index 36: that byte is 255, the next 6.
  // Neighbouring bytes differ, so a shifted or cut copy shows.
  for (int index = 0; index < FPM_TEMPLATE_SIZE; ++index) {
    scenario.templateBytes.push_back(static_cast<std::uint8_t>((index * 7 + 3) & 0xFF));
  }
  return scenario;
}

// Lines apply in file order, so a repeated result, text or template key replaces the earlier
// value.
FingerprintScenario fingerprintScenario(const std::vector<ScenarioLine>& lines) {
  FingerprintScenario scenario = defaultFingerprintScenario();
  for (const ScenarioLine& line : lines) {
    const std::string& key = line.key;
    if (key == "delay") {
      if (delayedCall(line).compare(0, 4, "fpm_") == 0) {
        scenario.delays.add(line, delayableFingerprintCalls());
      }
      continue;
    }
    // Keys without the prefix pass silently; a misspelt key that has it reaches the last branch
    // and fails.
    if (key.compare(0, 4, "fpm_") != 0) {
      continue;
    }
    if (key == "fpm_open") {
      scenario.openResult = callResult(line);
    } else if (key == "fpm_device_info") {
      scenario.deviceInfoResult = callResult(line);
    } else if (key == "fpm_set_collect_times") {
      scenario.setCollectTimesResult = callResult(line);
    } else if (key == "fpm_set_callback") {
      scenario.setCallbackResult = callResult(line);
    } else if (key == "fpm_enrol") {
      scenario.enrolResult = callResult(line);
    } else if (key == "fpm_template_quality") {
      scenario.templateQuality = callResult(line);
    } else if (key == "fpm_info") {
      expectArguments(line, 1);
      scenario.information = textArgument(line, line.arguments[0]);
      // Exactly the full size is allowed. fpm_device_info copies the whole text into the caller's
      // buffer unchecked, so this limit is what prevents an overrun.
      if (scenario.information.size() > FPM_DEVICE_INFO_SIZE) {
        fail(line, "fpm_info is longer than its " + std::to_string(FPM_DEVICE_INFO_SIZE) + " bytes");
      }
    } else if (key == "fpm_template") {
      scenario.templateBytes = byteArguments(line, 0);
      // fpm_enrol likewise relies on this limit. A shorter template is kept as given, and the rest
      // of the caller's buffer stays untouched.
      if (scenario.templateBytes.size() > FPM_TEMPLATE_SIZE) {
        fail(line, "fpm_template is longer than its " + std::to_string(FPM_TEMPLATE_SIZE) + " bytes");
      }
    } else if (key == "fpm_trace_error_mode") {
      expectArguments(line, 0);
      scenario.traceErrorMode = true;
    } else if (key == "fpm_template_fill") {
      expectArguments(line, 1);
      // One byte repeated over the full template size: "fpm_template_fill ff" makes every byte
      // 0xFF. It shares templateBytes with fpm_template, so the later of the two lines wins.
      scenario.templateBytes.assign(FPM_TEMPLATE_SIZE, byteArguments(line, 0).front());
    } else {
      fail(line, "unknown key '" + key + "'");
    }
  }
  return scenario;
}

} // namespace sim
