// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/card/login_settings.hpp"
#include "tests/support/failure_message.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Checks the login name and password read from two environment variables, with their defaults and
// length limits. The environment belongs to the whole process, so both variables are unset before
// and after each test; otherwise a value from the shell or from an earlier test could replace a
// default.
class LoginSettingsTest : public ::testing::Test {
protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    unsetenv("ENROLMENT_READER_CARD_USER");
    unsetenv("ENROLMENT_READER_CARD_PASSWORD");
  }
};

// Uses the stored size instead of looking for a closing null, as a password of 16 bytes fills its
// field.
std::string password(const LoginSettings& settings) {
  return std::string(settings.password(), settings.passwordSize());
}

// Gives "no failure" when the settings are accepted, so a missing refusal shows up in the
// comparison.
std::string failure() {
  return failureMessage([] { loginSettingsFromEnvironment(); });
}

} // namespace

TEST_F(LoginSettingsTest, DefaultsApplyOnlyWhenUnset) {
  {
    const LoginSettings settings = loginSettingsFromEnvironment();
    EXPECT_EQ(settings.userName(), "admin");
    EXPECT_EQ(password(settings), "80642");
  }
  // A variable set to an empty text counts as set, so the empty value is kept and the default is
  // not used.
  setenv("ENROLMENT_READER_CARD_USER", "", 1);
  setenv("ENROLMENT_READER_CARD_PASSWORD", "", 1);
  const LoginSettings settings = loginSettingsFromEnvironment();
  EXPECT_EQ(settings.userName(), "");
  EXPECT_EQ(password(settings), "");
}

TEST_F(LoginSettingsTest, ValuesThatFillTheirFieldsAreAccepted) {
  setenv("ENROLMENT_READER_CARD_USER", std::string(32, 'u').c_str(), 1);
  setenv("ENROLMENT_READER_CARD_PASSWORD", std::string(16, 'p').c_str(), 1);
  const LoginSettings settings = loginSettingsFromEnvironment();
  EXPECT_EQ(settings.userName(), std::string(32, 'u'));
  EXPECT_EQ(password(settings), std::string(16, 'p'));
}

TEST_F(LoginSettingsTest, AWipedPasswordLeavesOnlyZeros) {
  setenv("ENROLMENT_READER_CARD_PASSWORD", std::string(16, 'p').c_str(), 1);
  LoginSettings settings = loginSettingsFromEnvironment();
  settings.wipePassword();
  EXPECT_EQ(settings.passwordSize(), 0u);
  // Reads the full field although the size is now 0, to show that the bytes themselves were
  // overwritten and not just the length reset.
  EXPECT_EQ(std::string(settings.password(), LoginSettings::maxPasswordSize), std::string(16, '\0'));
}

TEST_F(LoginSettingsTest, LongerValuesAreRefusedNamingTheSettingNotTheValue) {
  setenv("ENROLMENT_READER_CARD_USER", std::string(33, 'u').c_str(), 1);
  EXPECT_EQ(failure(), "Card reader login setting ENROLMENT_READER_CARD_USER is longer than 32 bytes");
  // If the long user name stayed set, there would be two reasons to refuse, and the password's
  // message could not be checked alone.
  unsetenv("ENROLMENT_READER_CARD_USER");
  // This value has 17 characters, one over the limit, and contains a word that the check below can
  // search for in the message.
  setenv("ENROLMENT_READER_CARD_PASSWORD", "secret-secret-x17", 1);
  const std::string message = failure();
  EXPECT_EQ(message, "Card reader login setting ENROLMENT_READER_CARD_PASSWORD is longer than 16 bytes");
  EXPECT_EQ(message.find("secret"), std::string::npos);
}
