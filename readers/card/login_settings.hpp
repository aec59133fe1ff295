#pragma once

#include <string>

/// The user name and password the card driver logs in to a reader with.
struct LoginSettings {
  std::string userName;
  std::string password;
};

/// ENROLMENT_READER_CARD_USER and ENROLMENT_READER_CARD_PASSWORD when set (even to an empty
/// text), else "admin" and "80642". A value longer than its login field (32 and 16 bytes)
/// throws std::runtime_error naming the variable, never its value.
LoginSettings loginSettingsFromEnvironment();
