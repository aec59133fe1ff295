// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "simulator/common/call_delays.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace sim {
namespace {

// An hour: long enough for any test of a caller's timeout, short enough that a mistyped value
// is refused instead of hanging a run for days.
constexpr std::int64_t longestDelay = 3600000;

} // namespace

const std::string& delayedCall(const ScenarioLine& line) {
  expectArguments(line, 2);
  const Token& call = line.arguments[0];
  if (call.quoted || !call.name.empty()) {
    fail(line, "delay takes a call and a number of milliseconds");
  }
  return call.value;
}

void CallDelays::add(const ScenarioLine& line, CallNames calls) {
  const std::string& call = delayedCall(line);
  if (std::find(calls.begin(), calls.end(), call) == calls.end()) {
    fail(line, "'" + call + "' is not a call that can be delayed");
  }
  milliseconds_[call] = static_cast<std::uint32_t>(integerArgument(line, line.arguments[1], 0, longestDelay));
}

void CallDelays::waitBeforeAnswering(std::string_view call) const {
  const auto delay = milliseconds_.find(call);
  if (delay != milliseconds_.end() && delay->second > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay->second));
  }
}

} // namespace sim
