#include "readers/base64.hpp"

#include <gtest/gtest.h>

TEST(Base64, Placeholder) {
  std::string out;
  base64Encode(reinterpret_cast<const std::uint8_t*>("Man"), 3, out);
  EXPECT_EQ(out, "TWFu");
}
