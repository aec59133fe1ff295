// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// A stand-in for the fingerprint module SDK: one module whose answers come from the scenario,
// read again at every fpm_open, and a trace line for every call and every progress callback.
// Each call takes its name for the scenario and the trace from __func__: the name its
// declaration in readers/fingerprint/fpm_sdk_calls.h gives it.
#include "readers/fingerprint/fpm_sdk.h"
#include "simulator/common/process_probe.hpp"
#include "simulator/common/trace.hpp"
#include "simulator/whole_scenario.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// What a call returns when the simulator refuses it: a malformed scenario or a null pointer.
constexpr std::int32_t refused = 1;
// Collections per enrolment until fpm_set_collect_times says otherwise; progress is reported
// for at most maxCollections of them.
constexpr std::uint32_t defaultCollectTimes = 3;
constexpr std::uint32_t maxCollections = 255;

struct ModuleState {
  sim::FingerprintScenario scenario = sim::defaultFingerprintScenario();
  bool scenarioBroken = false;
  FpmCallback callback = nullptr;
  std::uint32_t collectTimes = defaultCollectTimes;
  const void* enrolledBuffer = nullptr;
};

ModuleState& state() {
  static ModuleState module;
  return module;
}

using sim::pointer;
using sim::result;

/// Waits as long as the scenario makes `call` wait before it answers.
void delay(const char* call) {
  state().scenario.delays.waitBeforeAnswering(call);
}

} // namespace

extern "C" {

int32_t VENDOR_CALL fpm_open(void) noexcept {
  ModuleState& module = state();
  module = ModuleState{};
  try {
    module.scenario = sim::readWholeScenario().fingerprint;
  } catch (const sim::ScenarioError& error) {
    module.scenarioBroken = true;
    sim::trace(std::string(__func__) + " scenario_error=" + sim::quoted(error.what()) + result(refused));
    return refused;
  }
  delay(__func__);
  const std::string mode = module.scenario.traceErrorMode ? " " + sim::errorMode() : std::string();
  sim::trace(std::string(__func__) + mode + result(module.scenario.openResult));
  return module.scenario.openResult;
}

int32_t VENDOR_CALL fpm_device_info(char* text) noexcept {
  delay(__func__);
  const ModuleState& module = state();
  std::string line = std::string(__func__) + " text=" + pointer(text);
  if (text == nullptr || module.scenarioBroken) {
    sim::trace(line + result(refused));
    return refused;
  }
  line += " text_zero=" + sim::allZero(text, FPM_DEVICE_INFO_SIZE);
  const std::int32_t answer = module.scenario.deviceInfoResult;
  if (answer == 0) {
    const std::string& information = module.scenario.information;
    // The caller's buffer is zero-filled, and a text that fills it has no NUL, as in every SDK field.
    std::memcpy(text, information.data(), information.size()); // NOLINT(bugprone-not-null-terminated-result)
  }
  sim::trace(line + result(answer));
  return answer;
}

int32_t VENDOR_CALL fpm_set_collect_times(uint32_t times) noexcept {
  delay(__func__);
  ModuleState& module = state();
  const std::int32_t answer = module.scenarioBroken ? refused : module.scenario.setCollectTimesResult;
  if (answer == 0) {
    module.collectTimes = times;
  }
  sim::trace(std::string(__func__) + " times=" + std::to_string(times) + result(answer));
  return answer;
}

int32_t VENDOR_CALL fpm_set_callback(FpmCallback callback) noexcept {
  delay(__func__);
  ModuleState& module = state();
  std::int32_t answer = refused;
  if (callback != nullptr && !module.scenarioBroken) {
    // Kept even when the scenario has the call report a failure: only its result changes.
    module.callback = callback;
    answer = module.scenario.setCallbackResult;
  }
  sim::trace(std::string(__func__) + " callback=" + pointer(reinterpret_cast<const void*>(callback)) + result(answer));
  return answer;
}

int32_t VENDOR_CALL fpm_enrol(uint8_t* templateBuffer) noexcept {
  delay(__func__);
  ModuleState& module = state();
  std::string line = std::string(__func__) + " template=" + pointer(templateBuffer);
  if (templateBuffer == nullptr || module.scenarioBroken) {
    sim::trace(line + result(refused));
    return refused;
  }
  line += " template_zero=" + sim::allZero(templateBuffer, FPM_TEMPLATE_SIZE);
  const std::int32_t answer = module.scenario.enrolResult;
  if (answer == 0) {
    if (module.callback != nullptr) {
      const std::uint32_t collections = std::min(module.collectTimes, maxCollections);
      for (std::uint32_t collection = 1; collection <= collections; ++collection) {
        sim::trace("callback first=" + std::to_string(collection) + " second=" + std::to_string(collections));
        module.callback(collection, collections);
      }
    }
    const std::vector<std::uint8_t>& bytes = module.scenario.templateBytes;
    std::copy(bytes.begin(), bytes.end(), templateBuffer);
    module.enrolledBuffer = templateBuffer;
  }
  sim::trace(line + result(answer));
  return answer;
}

int32_t VENDOR_CALL fpm_template_quality(const uint8_t* templateBuffer) noexcept {
  delay(__func__);
  const ModuleState& module = state();
  std::string line = std::string(__func__) + " template=" + pointer(templateBuffer);
  if (templateBuffer == nullptr || module.scenarioBroken) {
    sim::trace(line + result(refused));
    return refused;
  }
  line += std::string(" same_buffer=") + (templateBuffer == module.enrolledBuffer ? "yes" : "no");
  sim::trace(line + result(module.scenario.templateQuality));
  return module.scenario.templateQuality;
}

} // extern "C"
