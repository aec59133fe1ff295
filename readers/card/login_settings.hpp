// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <string>

/// The user name and password the card driver logs in to a reader with. The password is held
/// in a fixed buffer of its own, never in a std::string whose freed copies would remain, and is
/// wiped when the settings end or when wipePassword is called.
class LoginSettings {
public:
  static constexpr std::size_t maxUserNameSize = 32;
  static constexpr std::size_t maxPasswordSize = 16;

  /// `password` must be at most maxPasswordSize bytes.
  LoginSettings(std::string userName, const char* password, std::size_t passwordSize);
  ~LoginSettings();
  LoginSettings(const LoginSettings&) = delete;
  LoginSettings& operator=(const LoginSettings&) = delete;

  const std::string& userName() const { return userName_; }
  const char* password() const { return password_; }
  std::size_t passwordSize() const { return passwordSize_; }
  void wipePassword() noexcept;

private:
  std::string userName_;
  char password_[maxPasswordSize] = {};
  std::size_t passwordSize_ = 0;
};

/// ENROLMENT_READER_CARD_USER and ENROLMENT_READER_CARD_PASSWORD when set (even to an empty
/// text), else "admin" and "80642". A value longer than its login field (32 and 16 bytes)
/// throws std::runtime_error naming the variable, never its value.
LoginSettings loginSettingsFromEnvironment();
