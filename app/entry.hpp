#pragma once

/// Runs one command line as the tool does: parses it, applies --libdirs and hands it to the list
/// or capture command. Every failure throws, a command-line fault as
/// boost::program_options::error; `main` turns them into the error object.
void runCommandLine(int& argc, char** argv);
