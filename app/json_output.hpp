#pragma once

#include <json/value.h>

/// Writes one compact JSON document and two line ends to standard output, whole: the text is
/// complete before the first byte is written. A failing write (standard output closed or full,
/// or a pipe whose reader has gone) is ignored: the exit code still tells the outcome.
void printJson(const Json::Value& value);

/// Prints the error object {"error_code": code, "error_message": message}.
void printError(int code, const char* message);
