// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

/// What a launching program sees of one run of the tool.
struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

/// Where the tool's standard output goes.
enum class OutputTarget {
  Pipe,       ///< a pipe the runner reads to its end
  File,       ///< a file, read back afterwards
  Closed,     ///< descriptor 1 closed at start
  Full,       ///< /dev/full: every write fails with ENOSPC
  ClosedPipe, ///< a pipe whose reader has closed it before the tool starts
};

/// A signal sent to the tool while it runs, `after` its start.
struct Interruption {
  int signal;
  std::chrono::milliseconds after;
};

/// Environment changes for one run: a value sets a variable, std::nullopt removes it.
using Environment = std::map<std::string, std::optional<std::string>>;

/// The executable under test and how to start it, from the environment of the test program:
///   ENROLMENT_READER_E2E_EXE       the executable (default: the native build's)
///   ENROLMENT_READER_E2E_LAUNCHER  words put before it, e.g. "wine"
///   ENROLMENT_READER_E2E_WINDOWS   "1" for a Windows build: CR LF line ends, Z: paths
///   ENROLMENT_READER_E2E_DOCUMENTS a folder that receives each run's standard output as a file
///                                  of its own, for the checks of the output contract
class ToolUnderTest {
public:
  static const ToolUnderTest& instance();

  /// Runs the tool with `arguments`; the simulator and login variables of the test program's
  /// own environment are never passed on, only those in `environment`.
  /// Standard output goes to `target`; for OutputTarget::File to `outputFile`, which is then
  /// read back into `out`. A run that has not ended by the deadline (ENROLMENT_READER_E2E_DEADLINE
  /// seconds, 60 by default) is killed and throws std::runtime_error saying so. With an
  /// `interruption`, its signal is sent to the tool once, unless the run has ended before.
  ToolRun run(const std::vector<std::string>& arguments, const Environment& environment = {},
              OutputTarget target = OutputTarget::Pipe, const std::string& outputFile = "",
              const std::optional<Interruption>& interruption = std::nullopt) const;

  /// The file of the executable.
  const std::string& executable() const { return executable_; }
  bool windows() const { return windows_; }
  /// The end of line as the launching program reads it.
  std::string lineEnd() const { return windows_ ? "\r\n" : "\n"; }
  /// A document as printed: the JSON text and two line ends.
  std::string document(const std::string& json) const { return json + lineEnd() + lineEnd(); }
  /// A file of this machine as the tool names it.
  std::string toolPath(const std::string& path) const;

private:
  ToolUnderTest();

  /// Keeps what one run printed in the documents folder, when one is named.
  void collect(const std::string& out) const;

  std::string executable_;
  std::vector<std::string> launcher_;
  std::string documentsFolder_;
  bool windows_ = false;
  int deadlineSeconds_ = 60;
};
