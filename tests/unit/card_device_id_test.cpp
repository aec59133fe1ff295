// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/card/card_device_id.hpp"
#include "tests/support/failure_message.hpp"

#include <gtest/gtest.h>

// Checks that a card device id splits into the prefix "1-" and a serial number, which may be
// empty, contain more dashes and be up to 48 characters long.
TEST(CardDeviceId, SerialNumberIsEverythingAfterThePrefix) {
  EXPECT_EQ(cardIdPrefix(), "1-");
  EXPECT_EQ(parseCardDeviceId("1-A1B2C3"), "A1B2C3");
  EXPECT_EQ(parseCardDeviceId("1-AB-CD"), "AB-CD");
  EXPECT_EQ(parseCardDeviceId("1-"), "");
  EXPECT_EQ(parseCardDeviceId("1-" + std::string(48, 'x')), std::string(48, 'x'));
}

// The message quotes the id, except for the one of 49 characters after the prefix, which is
// refused for its length.
TEST(CardDeviceId, RefusedIdsNameThemselves) {
  for (const auto& [id, message] : std::vector<std::pair<std::string, std::string>>{
           {"0-A1B2C3", "Invalid device id string 0-A1B2C3"},
           {"1", "Invalid device id string 1"},
           {"x1-A1B2C3", "Invalid device id string x1-A1B2C3"},
           {"", "Invalid device id string "},
           {"1-" + std::string(49, 'x'), "Device id string is too long"}}) {
    // The capture gives the structured binding a name of its own, since C++17 lambdas cannot
    // capture bindings directly.
    EXPECT_EQ(failureMessage([&id = id] { parseCardDeviceId(id); }), message) << id;
  }
}
