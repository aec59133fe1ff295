#include "app/entry.hpp"
#include "app/platform/process_start.hpp"

#include <cstdlib>

int main(int argc, char* argv[]) {
  platform::prepareProcess();
  try {
    runCommandLine(argc, argv);
  } catch (...) {
    std::exit(reportCurrentFailure());
  }
  return 0;
}
