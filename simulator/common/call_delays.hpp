#pragma once

#include "simulator/common/scenario.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace sim {

/// How long calls of one SDK wait before they answer: the scenario's "delay CALL MILLISECONDS"
/// lines that name them.
class CallDelays {
public:
  /// Takes a delay line that names one of the calls from `first` to `last`; throws ScenarioError
  /// when the line is malformed or names another call.
  void add(const ScenarioLine& line, const std::string_view* first, const std::string_view* last);
  /// Waits as long as the scenario makes `call` wait; returns at once when it does not.
  void waitBeforeAnswering(std::string_view call) const;

private:
  std::map<std::string, std::uint32_t, std::less<>> milliseconds_;
};

/// The call that a delay line names, so that the half of the simulator that owns the call takes
/// the line. Throws ScenarioError when the line is not a call and a number.
const std::string& delayedCall(const ScenarioLine& line);

} // namespace sim
