// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <boost/program_options/variables_map.hpp>
#include <cstdint>
#include <string>
#include <vector>

enum class OptionType : std::int32_t {
  String = 0,
  Int = 1,
};

/// One row of the option table handed to the command-line parser.
struct OptionSpec {
  OptionType type;
  std::string shortName;
  std::string longName;
  std::string description;
  bool required;
};

extern const OptionSpec listOption;
extern const OptionSpec captureOption;
extern const OptionSpec libdirsOption;
extern const OptionSpec wiegandOption;

/// The option table of the tool, in the order the parser is given it.
std::vector<OptionSpec> optionTable();

/// The values given on one command line, looked up by option row.
class ParsedOptions {
public:
  /// Parses the whole command line; syntax faults throw boost::program_options::error.
  ParsedOptions(int& argc, char** argv, const std::vector<OptionSpec>& table);

  bool has(const OptionSpec& option) const;
  std::string getString(const OptionSpec& option) const;
  int getInt(const OptionSpec& option, const int& defaultValue) const;
  /// The text value decoded from UTF-8.
  std::u16string getText(const OptionSpec& option) const;

private:
  const boost::program_options::variable_value* find(const OptionSpec& option) const;

  boost::program_options::variables_map values_;
};
