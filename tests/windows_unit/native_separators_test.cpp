// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// The Windows separator seam on its own, as a Windows program: each row's path and what
// toNativeSeparators must make of it. Prints each row that differs; exits 1 if any does.

#include "app/platform/native_separators.hpp"

#include <cstdio>
#include <string>

namespace {

/// `text` with ASCII as it is and every other unit as \uXXXX.
std::string shown(const std::u16string& text) {
  std::string out = "\"";
  for (const char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      char escape[8];
      static_cast<void>(std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned int>(unit)));
      out += escape;
    }
  }
  return out + "\"";
}

} // namespace

int main() {
  const struct {
    const char* name;
    std::u16string path;
    std::u16string expected;
  } rows[] = {
      {"a build folder", u"C:/enrolment-reader/build/simulator/card", u"C:\\enrolment-reader\\build\\simulator\\card"},
      {"native already", u"Z:\\work\\sdk", u"Z:\\work\\sdk"},
      {"both separators, relative, a trailing one", u"sdk/card\\x64/", u"sdk\\card\\x64\\"},
      {"a share", u"//server/share/sdk", u"\\\\server\\share\\sdk"},
      {"beyond ASCII, a surrogate pair", u"C:/\u03A9/\U0001F511/sdk", u"C:\\\u03A9\\\U0001F511\\sdk"},
      {"empty", u"", u""},
  };
  int faults = 0;
  for (const auto& row : rows) {
    const std::u16string made = platform::toNativeSeparators(row.path);
    if (made != row.expected) {
      std::printf("FAIL %s: got %s, want %s\n", row.name, shown(made).c_str(), shown(row.expected).c_str());
      ++faults;
    }
  }
  std::printf("toNativeSeparators: %zu rows, %d faults\n", sizeof rows / sizeof rows[0], faults);
  return faults == 0 ? 0 : 1;
}
