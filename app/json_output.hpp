#pragma once

#include <json/value.h>
#include <string>

/// Writes one compact JSON document to standard output, followed by an end of line.
void printJson(const Json::Value& value);

/// Prints the error object {"error_code": code, "error_message": message} and ends the
/// process with `code`.
[[noreturn]] void reportErrorAndExit(int code, const std::string& message);
