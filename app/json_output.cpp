// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/json_output.hpp"

#include "app/utf8.hpp"

#include <cstdio>
#include <cstdlib>
#include <json/writer.h>
#include <string>

namespace {

/// `value` with every text made valid UTF-8. The writer decodes a lead byte without checking the
/// bytes after it, so one bad byte from outside (an SDK's text, an echoed argument) would take
/// the good bytes after it along, the closing quote of an echoed value among them.
Json::Value withValidTexts(const Json::Value& value) {
  switch (value.type()) {
  case Json::stringValue:
    return {utf8::toValidUtf8(value.asString())};
  case Json::arrayValue: {
    Json::Value items(Json::arrayValue);
    for (const Json::Value& item : value) {
      items.append(withValidTexts(item));
    }
    return items;
  }
  case Json::objectValue: {
    Json::Value members(Json::objectValue);
    for (auto member = value.begin(); member != value.end(); ++member) {
      members[member.name()] = withValidTexts(*member);
    }
    return members;
  }
  default:
    return value;
  }
}

} // namespace

void printJson(const Json::Value& value) {
  Json::FastWriter writer;
  // The writer ends the text with a line end of its own; the document ends with a second one.
  const std::string text = writer.write(withValidTexts(value)) + "\n";
  static_cast<void>(std::fwrite(text.data(), 1, text.size(), stdout));
  static_cast<void>(std::fflush(stdout));
}

void printError(int code, const char* message) noexcept {
  if (message == nullptr) {
    return;
  }
  try {
    Json::Value error;
    error["error_code"] = code;
    error["error_message"] = message;
    printJson(error);
  } catch (...) {
    // Nothing more can be reported; the exit code still tells the outcome.
  }
}

void reportErrorAndExit(int code, const char* message) noexcept {
  printError(code, message);
  std::exit(code);
}
