// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <stdexcept>
#include <string>

/// The message of the std::runtime_error that `operation` throws, or "no failure".
template <typename Operation> std::string failureMessage(Operation&& operation) {
  try {
    operation();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no failure";
}
