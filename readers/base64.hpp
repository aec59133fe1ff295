// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// Appends `length` bytes from `data` to `out` in standard, padded Base64 (RFC 4648 section 4).
void base64Encode(const std::uint8_t* data, std::size_t length, std::string& out);
