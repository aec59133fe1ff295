// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

/// Runs one command line: parses it, adds the library directories of --libdirs and runs the list
/// or capture command, which prints its document. Any failure is thrown.
void runCommandLine(int& argc, char** argv);

/// The exit code and message of the exception being handled: construct it inside a catch block,
/// and use it there. Code 1 and the parser's message for a command-line fault, 2 and the
/// exception's text for any other failure. The message is null when it cannot be made (memory
/// runs out). Never throws.
class CaughtFailure {
public:
  CaughtFailure() noexcept;
  ~CaughtFailure() = default;
  // The message may point into the object itself.
  CaughtFailure(const CaughtFailure&) = delete;
  CaughtFailure& operator=(const CaughtFailure&) = delete;

  int code() const noexcept { return code_; }
  const char* message() const noexcept { return message_; }

private:
  int code_ = 2;
  const char* message_ = nullptr;
  std::string parserMessage_;
};
