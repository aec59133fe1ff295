// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include "simulator/common/scenario.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace sim {

/// A constant table of call names, so that loading the simulator cannot throw before the
/// process starts.
struct CallNames {
  const std::string_view* first;
  const std::string_view* last;
  const std::string_view* begin() const { return first; }
  const std::string_view* end() const { return last; }
};

/// How long calls of one SDK wait before they answer: the scenario's "delay CALL MILLISECONDS"
/// lines that name them.
class CallDelays {
public:
  /// Takes a delay line that names one of `calls`; throws ScenarioError when the line is
  /// malformed or names another call.
  void add(const ScenarioLine& line, CallNames calls);
  /// Waits as long as the scenario makes `call` wait; returns at once when it does not.
  void waitBeforeAnswering(std::string_view call) const;

private:
  std::map<std::string, std::uint32_t, std::less<>> milliseconds_;
};

/// The call that a delay line names, so that the half of the simulator that owns the call takes
/// the line. Throws ScenarioError when the line is not a call and a number.
const std::string& delayedCall(const ScenarioLine& line);

} // namespace sim
