#include "app/entry.hpp"

#include "app/json_output.hpp"
#include "app/library_directories.hpp"
#include "app/options.hpp"
#include "app/parser_error_text.hpp"
#include "readers/commands.hpp"

#include <exception>
#include <stdexcept>

namespace {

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

int reportCurrentFailure() noexcept {
  int code = 2;
  try {
    try {
      throw;
    } catch (const boost::program_options::error& error) {
      code = 1;
      printError(code, parserErrorText(error).c_str());
    } catch (const std::exception& error) {
      printError(code, error.what());
    } catch (...) {
      printError(code, "unexpected failure");
    }
  } catch (...) {
    // Nothing more can be reported; the exit code still tells the outcome.
  }
  return code;
}
