// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <boost/program_options/errors.hpp>
#include <string>

/// The message of a command-line fault, as the parser words it. The parser's own what() formats
/// most messages inside a function that must not throw (a failed allocation there ends the
/// process), and it replaces placeholders again inside the words it has put in, so a value such
/// as "%value%" never stops growing. This fills each placeholder of the template once, where a
/// failure throws like any other.
std::string parserErrorText(const boost::program_options::error& error);
