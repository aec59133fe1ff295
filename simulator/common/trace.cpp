// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "simulator/common/trace.hpp"

#include <cstdio>
#include <cstdlib>

namespace sim {

void trace(const std::string& line) {
  const char* path = std::getenv("ENROLMENT_READER_SIM_TRACE");
  if (path == nullptr || *path == '\0') {
    return;
  }
  // Opened for each line, so every line is on disk even if the process ends abruptly.
  if (std::FILE* file = std::fopen(path, "ab")) {
    // A trace line that cannot be written is lost; the call it traces goes on.
    static_cast<void>(std::fputs((line + "\n").c_str(), file));
    static_cast<void>(std::fclose(file));
  }
}

std::string quoted(const char* data, std::size_t length) {
  std::string text = "\"";
  for (std::size_t index = 0; index < length; ++index) {
    const unsigned char c = static_cast<unsigned char>(data[index]);
    switch (c) {
    case '"':
      text += "\\\"";
      break;
    case '\\':
      text += "\\\\";
      break;
    case '\n':
      text += "\\n";
      break;
    case '\r':
      text += "\\r";
      break;
    case '\t':
      text += "\\t";
      break;
    default:
      if (c < 0x20 || c >= 0x7F) {
        char escape[8];
        static_cast<void>(std::snprintf(escape, sizeof escape, "\\x%02X", c));
        text += escape;
      } else {
        text += static_cast<char>(c);
      }
    }
  }
  return text + "\"";
}

std::string quoted(const std::string& text) {
  return quoted(text.data(), text.size());
}

std::string result(long value) {
  return " -> " + std::to_string(value);
}

std::string pointer(const void* address) {
  return address == nullptr ? "null" : "set";
}

std::string allZero(const void* data, std::size_t length) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t index = 0; index < length; ++index) {
    if (bytes[index] != 0) {
      return "no";
    }
  }
  return "yes";
}

std::string hex(unsigned long value) {
  char text[24];
  static_cast<void>(std::snprintf(text, sizeof text, "0x%04lX", value));
  return text;
}

} // namespace sim
