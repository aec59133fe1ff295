#include "app/entry.hpp"

#include "app/library_directories.hpp"
#include "app/options.hpp"
#include "readers/commands.hpp"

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
