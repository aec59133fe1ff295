#include "app/entry.hpp"
#include "app/json_output.hpp"

#include <boost/program_options/errors.hpp>
#include <exception>

int main(int argc, char* argv[]) {
  try {
    runCommandLine(argc, argv);
  } catch (const boost::program_options::error& e) {
    reportErrorAndExit(1, e.what());
  } catch (const std::exception& e) {
    reportErrorAndExit(2, e.what());
  } catch (...) {
    reportErrorAndExit(2, "unexpected failure");
  }
  return 0;
}
