// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "readers/card/card_number.hpp"
#include "tests/support/failure_message.hpp"

#include <gtest/gtest.h>

// Checks the decimal forms of a 32-bit card value. Type 34 writes the whole value in ten digits.
// Type 26 drops the top byte, then writes the next byte in three digits and the low 16 bits in
// five: 0x0A0B0C0D gives 011 and 03085.
TEST(CardNumber, WiegandTypesWriteFixedWidthDigits) {
  struct Case {
    std::uint32_t value;
    const char* wiegand34;
    const char* wiegand26;
  };
  for (const Case& c : {Case{0x0A0B0C0D, "0168496141", "01103085"}, Case{0xFFFFFFFF, "4294967295", "25565535"},
                        Case{0, "0000000000", "00000000"}, Case{0x010000FF, "0016777471", "00000255"}}) {
    EXPECT_EQ(formatWiegand34(c.value), c.wiegand34);
    EXPECT_EQ(formatWiegand26(c.value), c.wiegand26);
    // The general function must agree with the two direct ones.
    EXPECT_EQ(formatCardNumber(c.value, 34), c.wiegand34);
    EXPECT_EQ(formatCardNumber(c.value, 26), c.wiegand26);
  }
}

TEST(CardNumber, OtherWiegandTypesAreRefusedAsUnsigned) {
  // The type is signed but is printed as unsigned, so -1 appears as 4294967295 and INT32_MIN as
  // 2147483648.
  for (const auto& [wiegand, message] :
       std::vector<std::pair<std::int32_t, std::string>>{{37, "bad wiegand 37"},
                                                         {-1, "bad wiegand 4294967295"},
                                                         {0, "bad wiegand 0"},
                                                         {INT32_MIN, "bad wiegand 2147483648"}}) {
    EXPECT_EQ(failureMessage([wiegand = wiegand] { formatCardNumber(1, wiegand); }), message) << wiegand;
  }
}
