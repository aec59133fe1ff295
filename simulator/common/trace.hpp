// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

// The simulator's call trace: one line per SDK call, appended to the file named by
// ENROLMENT_READER_SIM_TRACE, in the form "<call> name=value ... -> result".

#include <cstddef>
#include <string>

namespace sim {

/// Appends `line` and a line feed to the trace file, if one is set.
void trace(const std::string& line);

/// A byte string as a double-quoted text with C escapes (\" \\ \n \r \t \xHH), so every byte
/// shows and a trace line never breaks.
std::string quoted(const char* data, std::size_t length);
std::string quoted(const std::string& text);

/// " -> N", the end of a trace line.
std::string result(long value);

/// "set" or "null".
std::string pointer(const void* address);

/// "yes" when all `length` bytes are zero, else "no".
std::string allZero(const void* data, std::size_t length);

/// "0x" and four hexadecimal digits (more when needed).
std::string hex(unsigned long value);

} // namespace sim
