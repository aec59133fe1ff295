#include "app/json_output.hpp"
#include "app/library_directories.hpp"
#include "app/options.hpp"
#include "readers/commands.hpp"

#include <boost/program_options/errors.hpp>
#include <exception>
#include <stdexcept>

namespace {

ParsedOptions parseCommandLine(int& argc, char** argv) {
  const std::vector<OptionSpec> table = optionTable();
  return ParsedOptions(argc, argv, table);
}

void run(int& argc, char** argv) {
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

} // namespace

int main(int argc, char* argv[]) {
  try {
    run(argc, argv);
  } catch (const boost::program_options::error& e) {
    reportErrorAndExit(1, e.what());
  } catch (const std::exception& e) {
    reportErrorAndExit(2, e.what());
  } catch (...) {
    reportErrorAndExit(2, "unexpected failure");
  }
  return 0;
}
