// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <vector>

/// Texts as a null-terminated array of C strings: the form of `main`'s argv and of a process
/// environment. The pointers stay valid while the object lives.
class ArgumentVector {
public:
  explicit ArgumentVector(std::vector<std::string> texts);
  ~ArgumentVector() = default;
  // A copy would point into the texts of its source.
  ArgumentVector(const ArgumentVector&) = delete;
  ArgumentVector& operator=(const ArgumentVector&) = delete;

  /// The number of texts, as `main`'s argc.
  int& count() { return count_; }
  char** data() { return pointers_.data(); }

private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
  int count_;
};

/// The tool's command line: its program name, then `arguments`.
ArgumentVector toolCommandLine(std::vector<std::string> arguments);
