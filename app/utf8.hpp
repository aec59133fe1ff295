// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// The tool's one UTF-8 decoder. Each maximal ill-formed subpart (the longest start of a
/// well-formed sequence, or else one byte) decodes to one U+FFFD, as the Unicode Standard
/// recommends, so that no byte after a bad one is taken with it.
namespace utf8 {

inline constexpr char32_t replacementCharacter = U'\uFFFD';

/// The code point that starts at `position` in `bytes`, or U+FFFD for an ill-formed subpart;
/// `position` moves past what was read. `position` must be before the end.
char32_t nextCodePoint(std::string_view bytes, std::size_t& position);

/// `bytes` decoded to UTF-16.
std::u16string toUtf16(std::string_view bytes);

/// `bytes` with each ill-formed subpart replaced by U+FFFD in UTF-8; well-formed UTF-8 keeps
/// its exact bytes.
std::string toValidUtf8(std::string_view bytes);

} // namespace utf8
