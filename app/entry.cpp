// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/entry.hpp"

#include "app/library_directories.hpp"
#include "app/options.hpp"
#include "app/parser_error_text.hpp"
#include "readers/commands.hpp"

#include <exception>
#include <stdexcept>

namespace {

// Turns the arguments into options, extends the library search and runs one command; the list
// command wins when both are given. Everything fails by exception, which CaughtFailure, built in
// the caller's catch block, turns into an exit code and a message.
ParsedOptions parseCommandLine(int& argc, char** argv) {
  const std::vector<OptionSpec> table = optionTable();
  return ParsedOptions(argc, argv, table);
}

} // namespace

void runCommandLine(int& argc, char** argv) {
  const ParsedOptions options = parseCommandLine(argc, argv);
  applyLibraryDirectories(options);
  if (options.has(listOption)) {
    listCommand(options);
  } else if (options.has(captureOption)) {
    captureCommand(options);
  } else {
    throw std::runtime_error("no command specified, use --list or --capture");
  }
}

CaughtFailure::CaughtFailure() noexcept {
  try {
    // Rethrows the exception being handled so that it can be sorted by type; with none being
    // handled, this ends the process.
    throw;
  } catch (const boost::program_options::error& error) {
    code_ = 1;
    try {
      parserMessage_ = parserErrorText(error);
      message_ = parserMessage_.c_str();
    } catch (...) {
      // No message: nothing can be printed, the code still tells the outcome.
    }
  } catch (const std::exception& error) {
    // Points into the exception object, which the caller's own catch block keeps alive.
    message_ = error.what();
  } catch (...) {
    message_ = "unexpected failure";
  }
}
