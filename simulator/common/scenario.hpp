// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

// The scenario file that configures the reader simulator, shared by its card and fingerprint
// halves. One setting a line: a key, then words, quoted texts or name=value pairs; "#" starts a
// comment. Quoted texts take the escapes \" \\ \n \r \t \0 and \xHH, so any byte can be given.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

struct Token {
  std::string name; ///< the part before "=", empty for a plain word or text
  std::string value;
  bool quoted = false;
};

struct ScenarioLine {
  int number = 0;
  std::string key;
  std::vector<Token> arguments;
};

/// A malformed scenario; the message says what is wrong and where.
class ScenarioError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/// The lines of the file named by ENROLMENT_READER_SIM_SCENARIO; none when it is unset.
std::vector<ScenarioLine> readScenario();

/// Parses scenario text; `origin` names it in messages.
std::vector<ScenarioLine> parseScenario(const std::string& text, const std::string& origin);

/// Fails with "<origin> line N: <what>".
[[noreturn]] void fail(const ScenarioLine& line, const std::string& what);

/// Checks that the line has exactly `count` arguments.
void expectArguments(const ScenarioLine& line, std::size_t count);

/// A decimal or 0x-hexadecimal integer, optionally negative, within [minimum, maximum].
std::int64_t integerArgument(const ScenarioLine& line, const Token& token, std::int64_t minimum, std::int64_t maximum);

/// A quoted text argument.
std::string textArgument(const ScenarioLine& line, const Token& token);

/// The arguments from `first` on as hexadecimal bytes ("0D 0c ff").
std::vector<std::uint8_t> byteArguments(const ScenarioLine& line, std::size_t first);

} // namespace sim
