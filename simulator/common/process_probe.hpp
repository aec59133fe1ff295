// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>

// What the simulator can tell of the process that loaded it.
namespace sim {

/// Loads `name` the way a vendor SDK loads a library of its own (on Windows through the user
/// directories added with AddDllDirectory and the default directories) and says, as trace
/// fields, whether it was found: "found=yes", "found=no error=N" or "found=unsupported".
std::string probeLibrary(const std::string& name);

/// " stdout_bytes=N", the number of bytes the process has written to its standard output, when
/// that is a file; nothing when it is not (a pipe has no position).
std::string standardOutputPosition();

/// The address just past the calling thread's stack, beyond its outermost frame: from a local of
/// the caller up to it lie the frames of every call that led to the caller. 0 when unknown.
std::uintptr_t stackEnd();

/// "error_mode=0xHHHH", the process's error mode as GetErrorMode gives it on Windows (which
/// failures end the process without a dialog); "error_mode=unsupported" elsewhere.
std::string errorMode();

} // namespace sim
