// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <json/value.h>

/// Writes one compact JSON document and two line ends to standard output, whole: the text is
/// complete before the first byte is written. A failing write (standard output closed or full,
/// or a pipe whose reader has gone) is ignored: the exit code still tells the outcome.
void printJson(const Json::Value& value);

/// Prints the error object {"error_code": code, "error_message": message}. When the object
/// cannot be built (memory runs out), or there is no message (null: its text could not be made),
/// nothing is printed. Never throws, so reporting a failure cannot fail in turn.
void printError(int code, const char* message) noexcept;

/// Prints the error object as printError does and ends the process with code.
[[noreturn]] void reportErrorAndExit(int code, const char* message) noexcept;
