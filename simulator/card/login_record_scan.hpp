// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

namespace sim {

/// What the calling thread's stack holds of the password, as two trace fields: the frames of the
/// calls that led to the SDK are searched, byte by byte, for `password` (the one the reader
/// accepts) filling a field of the login record's password width with zeros after it, and for
/// login records filled for the card reader (size, mode and the reader's ids), wherever the tool
/// keeps them. " login_password=held" when such a field holds the password, in a login record
/// or anywhere else; else "=zero" when a login record has an all-zero password field; else
/// "=absent"; then " password_copies=N", the number of fields that hold the password. What the
/// gaps between live locals hold of earlier calls counts too: a copy of the password left there
/// is a copy left.
std::string loginRecordsOnStack(const std::string& password);

} // namespace sim
