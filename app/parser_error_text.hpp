#pragma once

#include <boost/program_options/errors.hpp>

/// The message of a command-line fault. Unlike what(), which formats the text of most parser
/// errors inside a function that must not throw (so a failed allocation there ends the process),
/// this formats it where a failure throws std::bad_alloc like any other. The text lives in `error`.
const char* parserErrorText(const boost::program_options::error& error);
