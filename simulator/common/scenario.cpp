// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "simulator/common/scenario.hpp"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sim {
namespace {

// Reading position within one scenario line. It borrows the text, which must outlive it, and
// peek() does not check the range, so done() has to be tested first.
struct Cursor {
  const std::string& text;
  std::size_t at;
  bool done() const { return at >= text.size(); }
  char peek() const { return text[at]; }
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Expects the cursor on the opening quote and leaves it just past the closing one, with the
// escapes decoded; `line` serves only to place error messages.
std::string quotedText(Cursor& cursor, const ScenarioLine& line) {
  ++cursor.at; // opening quote
  std::string value;
  while (!cursor.done() && cursor.peek() != '"') {
    char c = cursor.text[cursor.at++];
    if (c != '\\') {
      value += c;
      continue;
    }
    if (cursor.done()) {
      // A backslash that ends the line leaves the cursor done, so the check after the loop reports
      // unterminated text.
      break;
    }
    c = cursor.text[cursor.at++];
    switch (c) {
    case '"':
    case '\\':
      value += c;
      break;
    case 'n':
      value += '\n';
      break;
    case 'r':
      value += '\r';
      break;
    case 't':
      value += '\t';
      break;
    case '0':
      // Takes exactly one digit and is no octal escape: \012 yields a NUL followed by the
      // characters 12.
      value += '\0';
      break;
    case 'x': {
      // -1 stands for a missing digit as well as a wrong one, so an escape cut off by the line's
      // end is refused too. \x4E gives 4 * 16 + 14 = 78.
      const int high = cursor.at < cursor.text.size() ? hexDigit(cursor.text[cursor.at]) : -1;
      const int low = cursor.at + 1 < cursor.text.size() ? hexDigit(cursor.text[cursor.at + 1]) : -1;
      if (high < 0 || low < 0) {
        fail(line, "\\x needs two hexadecimal digits");
      }
      value += static_cast<char>(high * 16 + low);
      cursor.at += 2;
      break;
    }
    default:
      fail(line, std::string("unknown escape \\") + c);
    }
  }
  if (cursor.done()) {
    fail(line, "unterminated text");
  }
  ++cursor.at; // closing quote
  return value;
}

bool isSpace(char c) {
  // The carriage return counts as a blank because the file is read in binary and getline strips
  // only the newline, so CRLF files parse alike.
  return c == ' ' || c == '\t' || c == '\r';
}

bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Splits a line into tokens, the first becoming `key` and the rest the arguments. A blank or
// comment line leaves `key` untouched, which is how parseScenario knows to skip it.
ScenarioLine parseLine(const std::string& text, int number, std::string& key) {
  ScenarioLine line;
  line.number = number;
  Cursor cursor{text, 0};
  std::vector<Token> tokens;
  while (true) {
    while (!cursor.done() && isSpace(cursor.peek())) {
      ++cursor.at;
    }
    // A # opens a comment only where a token could start; inside an unquoted token, as in a#b, it
    // is an ordinary character.
    if (cursor.done() || cursor.peek() == '#') {
      break;
    }
    Token token;
    std::size_t end = cursor.at;
    while (end < text.size() && isNameChar(text[end])) {
      ++end;
    }
    // Only name characters directly followed by = form a name: id=5 gives name id and value 5,
    // while a-b=5 stays one nameless value because the scan stops at the hyphen.
    if (end > cursor.at && end < text.size() && text[end] == '=') {
      token.name = text.substr(cursor.at, end - cursor.at);
      cursor.at = end + 1;
    }
    if (!cursor.done() && cursor.peek() == '"') {
      token.value = quotedText(cursor, line);
      token.quoted = true;
      if (!cursor.done() && !isSpace(cursor.peek()) && cursor.peek() != '#') {
        fail(line, "a blank must follow a closing quote");
      }
    } else {
      const std::size_t start = cursor.at;
      while (!cursor.done() && !isSpace(cursor.peek())) {
        ++cursor.at;
      }
      token.value = text.substr(start, cursor.at - start);
    }
    tokens.push_back(token);
  }
  if (!tokens.empty()) {
    if (tokens.front().quoted || !tokens.front().name.empty()) {
      fail(line, "a line must begin with a key");
    }
    key = tokens.front().value;
    tokens.erase(tokens.begin());
  }
  line.arguments = tokens;
  return line;
}

// The scenario being parsed, named in every message.
std::string currentOrigin;

} // namespace

// Always throws. The origin is the one parseScenario stored last, so code that interprets the
// lines after parsing still gets messages naming their scenario.
void fail(const ScenarioLine& line, const std::string& what) {
  throw ScenarioError(currentOrigin + " line " + std::to_string(line.number) + ": " + what);
}

std::vector<ScenarioLine> parseScenario(const std::string& text, const std::string& origin) {
  currentOrigin = origin;
  std::vector<ScenarioLine> lines;
  std::istringstream input(text);
  std::string rawLine;
  int number = 0;
  while (std::getline(input, rawLine)) {
    // Counted before blank lines are skipped, so messages give the line's position in the file.
    ++number;
    std::string key;
    ScenarioLine line = parseLine(rawLine, number, key);
    if (key.empty()) {
      continue;
    }
    line.key = key;
    lines.push_back(line);
  }
  return lines;
}

std::vector<ScenarioLine> readScenario() {
  const char* path = std::getenv("ENROLMENT_READER_SIM_SCENARIO");
  if (path == nullptr || *path == '\0') {
    // An unset or empty variable is no error: the caller gets no lines.
    return {};
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw ScenarioError(std::string("scenario ") + path + ": cannot be opened");
  }
  std::ostringstream text;
  text << file.rdbuf();
  return parseScenario(text.str(), std::string("scenario ") + path);
}

void expectArguments(const ScenarioLine& line, std::size_t count) {
  if (line.arguments.size() != count) {
    fail(line, line.key + " takes " + std::to_string(count) + " argument" + (count == 1 ? "" : "s"));
  }
}

// Accepts an optional minus, then decimal or 0x digits, with both bounds inclusive: -0x10 gives
// -16.
std::int64_t integerArgument(const ScenarioLine& line, const Token& token, std::int64_t minimum, std::int64_t maximum) {
  const std::string& text = token.value;
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) {
    at = 1;
  }
  int base = 10;
  if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
    base = 16;
    at += 2;
  }
  // Catches an empty text, a lone minus and a bare 0x, which all leave no digits to read.
  if (token.quoted || at >= text.size()) {
    fail(line, "'" + text + "' is not an integer");
  }
  const std::string outOfRange =
      "'" + text + "' is out of range " + std::to_string(minimum) + " to " + std::to_string(maximum);
  // The magnitude is gathered unsigned and stopped before it passes the largest int64_t, so no
  // number of digits can overflow it.
  constexpr std::uint64_t largest = static_cast<std::uint64_t>(INT64_MAX);
  std::uint64_t magnitude = 0;
  bool tooLarge = false;
  for (; at < text.size(); ++at) {
    const int digit = hexDigit(text[at]);
    if (digit < 0 || digit >= base) {
      fail(line, "'" + text + "' is not an integer");
    }
    const auto digitValue = static_cast<std::uint64_t>(digit);
    // Tests before multiplying. In base 10, 922337203685477580 may still take a 7, which reaches
    // INT64_MAX exactly, but not an 8. The loop runs on after that, so a later bad character is
    // reported as not an integer.
    tooLarge = tooLarge || magnitude > (largest - digitValue) / static_cast<std::uint64_t>(base);
    if (!tooLarge) {
      magnitude = magnitude * static_cast<std::uint64_t>(base) + digitValue;
    }
  }
  if (tooLarge) {
    fail(line, outOfRange);
  }
  const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < minimum || value > maximum) {
    fail(line, outOfRange);
  }
  return value;
}

std::string textArgument(const ScenarioLine& line, const Token& token) {
  if (!token.quoted) {
    fail(line, "'" + token.value + "' must be a quoted text");
  }
  return token.value;
}

// Reads every argument from `first` on as exactly two hexadecimal digits, so 4E passes and 0x4E is
// refused. The count is left to the caller; with no arguments there the result is empty.
std::vector<std::uint8_t> byteArguments(const ScenarioLine& line, std::size_t first) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t index = first; index < line.arguments.size(); ++index) {
    const Token& token = line.arguments[index];
    const int high = token.value.size() == 2 ? hexDigit(token.value[0]) : -1;
    const int low = token.value.size() == 2 ? hexDigit(token.value[1]) : -1;
    if (token.quoted || !token.name.empty() || high < 0 || low < 0) {
      fail(line, "'" + token.value + "' is not a hexadecimal byte");
    }
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

} // namespace sim
