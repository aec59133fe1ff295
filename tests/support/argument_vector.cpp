// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/support/argument_vector.hpp"

#include <utility>

// Moves the texts in before taking their addresses, so the pointers refer to the object's own
// strings; the closing null is not counted.
ArgumentVector::ArgumentVector(std::vector<std::string> texts)
    : texts_(std::move(texts)), count_(static_cast<int>(texts_.size())) {
  for (std::string& text : texts_) {
    pointers_.push_back(text.data());
  }
  pointers_.push_back(nullptr);
}

ArgumentVector toolCommandLine(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "enrolment-reader");
  // Built directly in the caller's object, as the class cannot be copied.
  return ArgumentVector(std::move(arguments));
}
