#pragma once

/// Runs one command line: parses it, adds the library directories of --libdirs and runs the list
/// or capture command, which prints its document. Any failure is thrown.
void runCommandLine(int& argc, char** argv);

/// Prints the error object of the exception being handled (call it inside a catch block) and
/// returns its exit code: 1 for a command-line fault, 2 for any other failure. When the object
/// cannot be built (memory runs out) nothing is printed; the code is the same. Never throws.
int reportCurrentFailure() noexcept;
