// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/card/login_settings.hpp"

#include "readers/card/secure_zero.hpp"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Only the variable's name goes into the error message, so a refused password is not printed.
const char* userVariable = "ENROLMENT_READER_CARD_USER";
const char* passwordVariable = "ENROLMENT_READER_CARD_PASSWORD";

/// The variable's value, or `defaultValue` when it is unset; refused when longer than `fieldSize`.
const char* setting(const char* variable, const char* defaultValue, std::size_t fieldSize) {
  const char* value = std::getenv(variable);
  const char* text = value != nullptr ? value : defaultValue;
  // A text of exactly `fieldSize` bytes passes, because a full field needs no NUL: 16 password
  // bytes are accepted, 17 refused.
  if (std::strlen(text) > fieldSize) {
    throw std::runtime_error(std::string("Card reader login setting ") + variable + " is longer than " +
                             std::to_string(fieldSize) + " bytes");
  }
  return text;
}

} // namespace

// Copies the bytes without a terminating NUL, so readers of password() must take passwordSize() as
// its length.
LoginSettings::LoginSettings(std::string userName, const char* password, std::size_t passwordSize)
    : userName_(std::move(userName)), passwordSize_(passwordSize) {
  std::memcpy(password_, password, passwordSize);
}

LoginSettings::~LoginSettings() {
  wipePassword();
}

// Clears the whole buffer, not just the used bytes; calling it again, as the destructor may, is
// harmless.
void LoginSettings::wipePassword() noexcept {
  secureZero(password_, sizeof password_);
  passwordSize_ = 0;
}

LoginSettings loginSettingsFromEnvironment() {
  std::string userName = setting(userVariable, "admin", LoginSettings::maxUserNameSize);
  // Kept as a plain pointer so that no std::string copy of the password is made.
  const char* password = setting(passwordVariable, "80642", LoginSettings::maxPasswordSize);
  return LoginSettings(std::move(userName), password, std::strlen(password));
}
