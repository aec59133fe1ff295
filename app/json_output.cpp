#include "app/json_output.hpp"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <json/writer.h>

void printJson(const Json::Value& value) {
  Json::FastWriter writer;
  // The writer ends the text with a line feed of its own; endl adds the second one and flushes.
  std::cout << writer.write(value) << std::endl;
}

void reportErrorAndExit(int code, const std::string& message) {
  try {
    Json::Value error;
    error["error_code"] = code;
    error["error_message"] = message;
    printJson(error);
  } catch (const std::exception&) {
    // Nothing more can be reported; the exit code still tells the outcome.
  }
  std::exit(code);
}
