// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/entry.hpp"
#include "app/json_output.hpp"
#include "app/platform/process_start.hpp"

// Prepares the process, runs the command line and returns 0, or reports the failure from inside
// the catch block, where the message is still valid, and exits with its code.
int main(int argc, char* argv[]) {
  platform::prepareProcess();
  try {
    runCommandLine(argc, argv);
  } catch (...) {
    const CaughtFailure failure;
    reportErrorAndExit(failure.code(), failure.message());
  }
  return 0;
}
