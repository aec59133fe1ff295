// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

namespace platform {

/// `path` with each "/" made the platform's own directory separator: "\" on Windows; elsewhere
/// "/" is that separator already, and the path is returned as it is.
std::u16string toNativeSeparators(std::u16string path);

} // namespace platform
