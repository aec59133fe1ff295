// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/json_output.hpp"
#include "tests/support/scratch_directory.hpp"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

// The error object as the process that reports it leaves it on standard output, and the code
// it ends with.
TEST(ErrorReport, ANullMessagePrintsNoDocumentAndAnEmptyOnePrintsAnEmptyText) {
  const ScratchDirectory scratch("enrolment-reader-error-report");
  const struct {
    const char* message;
    int code;
    std::string printed;
  } cases[] = {
      {nullptr, 2, ""},
      {nullptr, 1, ""},
      {"", 2, "{\"error_code\":2,\"error_message\":\"\"}\n\n"},
      {"", 1, "{\"error_code\":1,\"error_message\":\"\"}\n\n"},
  };
  for (const auto& each : cases) {
    const std::string output = scratch.path() + "/stdout";
    EXPECT_EXIT(
        {
          if (std::freopen(output.c_str(), "w", stdout) != nullptr) {
            reportErrorAndExit(each.code, each.message);
          }
        },
        ::testing::ExitedWithCode(each.code), "")
        << (each.message == nullptr ? "null" : "empty");
    std::ifstream printed(output, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(printed), std::istreambuf_iterator<char>()), each.printed)
        << (each.message == nullptr ? "null" : "empty") << " message, code " << each.code;
  }
}
