// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/parser_error_text.hpp"

#include <boost/program_options/cmdline.hpp>
#include <set>

namespace po = boost::program_options;

namespace {

/// Reaches the protected parts of the parser's errors through pointers to members, which a
/// derived class may take; nothing is ever derived from a thrown error itself.
struct ParserErrorParts : po::error_with_option_name {
  // Naming an inherited member through this struct satisfies the protected access, yet gives a
  // pointer to a member of the base, so it can be applied to an error of the base type. The map is
  // a copy, which leaves the error unchanged; the two entries added are not stored in it but
  // worked out by the parser on request.
  static std::map<std::string, std::string> substitutions(const error_with_option_name& error) {
    std::map<std::string, std::string> values = error.*&ParserErrorParts::m_substitutions;
    values["canonical_option"] = (error.*&ParserErrorParts::get_canonical_option_name)();
    values["prefix"] = (error.*&ParserErrorParts::get_canonical_option_prefix)();
    return values;
  }
  static const std::map<std::string, string_pair>& defaults(const error_with_option_name& error) {
    return error.*&ParserErrorParts::m_substitution_defaults;
  }
  static int style(const error_with_option_name& error) { return error.*&ParserErrorParts::m_option_style; }
};

// The search resumes after the inserted text, so a replacement that contains the sought text is
// not replaced again. The sought text must not be empty: it would match at every step and the loop
// would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

/// What the parser appends to the template of an ambiguous long option: the options it matches.
std::string ambiguousTemplate(const po::ambiguous_option& error) {
  std::string text = error.m_error_template;
  const int style = ParserErrorParts::style(error);
  // The whole style value is compared, so only a style of exactly one of these flags goes without
  // the list of matches.
  if (style == po::command_line_style::allow_dash_for_short || style == po::command_line_style::allow_slash_for_short) {
    return text;
  }
  // The set sorts the names and drops repeats. For "list", "libdirs" and "list" the text gains "
  // and matches '%prefix%libdirs', and '%prefix%list'"; namedErrorText fills in the prefixes
  // later.
  const std::set<std::string> distinct(error.alternatives().begin(), error.alternatives().end());
  const std::vector<std::string> alternatives(distinct.begin(), distinct.end());
  if (alternatives.empty()) {
    return text;
  }
  text += " and matches ";
  for (std::size_t index = 0; index + 1 < alternatives.size(); ++index) {
    text += "'%prefix%" + alternatives[index] + "', ";
  }
  if (alternatives.size() > 1) {
    text += "and ";
  }
  // Several matches that all bear one name are told apart from a single match by the size before
  // repeats were dropped.
  if (error.alternatives().size() > 1 && alternatives.size() == 1) {
    text += "different versions of ";
  }
  return text + "'%prefix%" + alternatives.back() + "'";
}

std::string namedErrorText(const po::error_with_option_name& error) {
  const auto* ambiguous = dynamic_cast<const po::ambiguous_option*>(&error);
  std::string text = ambiguous != nullptr ? ambiguousTemplate(*ambiguous) : error.m_error_template;
  const std::map<std::string, std::string> values = ParserErrorParts::substitutions(error);
  // The defaults are the parser's own words for a missing value, applied to the template.
  for (const auto& [name, replacement] : ParserErrorParts::defaults(error)) {
    const auto value = values.find(name);
    // An empty value counts as missing. This has to come before the filling below, because the
    // phrases are sought in the template with their placeholders still in it.
    if (value == values.end() || value->second.empty()) {
      replaceAll(text, replacement.first, replacement.second);
    }
  }
  std::string message;
  // Goes through the template once and appends values to a separate string, so a "%" inside a
  // value is never taken for a placeholder.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t open = text.find('%', at);
    const std::size_t close = open == std::string::npos ? open : text.find('%', open + 1);
    // Without a closing "%" the rest is plain text, a lone "%" included.
    if (close == std::string::npos) {
      message.append(text, at, std::string::npos);
      break;
    }
    const auto value = values.find(text.substr(open + 1, close - open - 1));
    if (value == values.end()) {
      // The closing "%" is not consumed, as it may open the next placeholder. In "5% of %value%"
      // the name " of " is unknown, so "5% of " is copied and the scan goes on at the second "%",
      // which then opens "value".
      message.append(text, at, close - at);
      at = close;
    } else {
      message.append(text, at, open - at).append(value->second);
      at = close + 1;
    }
  }
  return message;
}

} // namespace

std::string parserErrorText(const po::error& error) {
  if (const auto* named = dynamic_cast<const po::error_with_option_name*>(&error)) {
    return namedErrorText(*named);
  }
  return error.what();
}
