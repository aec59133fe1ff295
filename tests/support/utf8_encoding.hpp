// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

/// `codePoint` in UTF-8, by the textbook rule: the tests' own encoder, apart from the tool's
/// decoder that they check. `codePoint` is a scalar value (no surrogate, at most U+10FFFF).
std::string encodeUtf8(char32_t codePoint);
