#include "app/json_output.hpp"

#include <cstdio>
#include <cstdlib>
#include <json/writer.h>
#include <string>

void printJson(const Json::Value& value) {
  Json::FastWriter writer;
  // The writer ends the text with a line end of its own; the document ends with a second one.
  const std::string text = writer.write(value) + "\n";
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
