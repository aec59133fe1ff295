// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "app/options.hpp"

#include "app/utf8.hpp"

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/parsers.hpp>
#include <boost/program_options/value_semantic.hpp>
#include <stdexcept>

namespace po = boost::program_options;

// The four rows stay objects of static storage, named by their callers; making their texts can
// fail only for want of memory before main runs, when nothing could report it.
// NOLINTBEGIN(cert-err58-cpp)
const OptionSpec listOption{OptionType::String, "l", "list",
                            "List available reader devices, allowed values: fingerprint, card", false};
const OptionSpec captureOption{OptionType::String, "c", "capture", "Capture fingerprint or card from device", false};
const OptionSpec libdirsOption{OptionType::String, "d", "libdirs", "Additional library paths (optional)", false};
// As this is an Int row, the parser converts the value itself, and text that is no number is a
// command-line fault. The 34 here is only help text: the fallback in force is the one
// captureCommand passes to getInt().
const OptionSpec wiegandOption{OptionType::Int, "w", "wiegand", "Wiegand type (optional), default is 34", false};
// NOLINTEND(cert-err58-cpp)

std::vector<OptionSpec> optionTable() {
  return {listOption, captureOption, libdirsOption, wiegandOption};
}

namespace {

// The options description that receives the result takes ownership of it. No default value is set,
// so an option has an entry only when it was given, which has() and getInt() rely on.
po::value_semantic* makeSemantic(const OptionSpec& option) {
  po::typed_value<std::string>* text = nullptr;
  po::typed_value<int>* number = nullptr;
  switch (option.type) {
  case OptionType::String:
    text = po::value<std::string>();
    if (option.required) {
      text->required();
    }
    return text;
  case OptionType::Int:
    number = po::value<int>();
    if (option.required) {
      number->required();
    }
    return number;
  }
  throw std::runtime_error("unknown option type");
}

// Boost reads "capture,c" as the long name and then the short one; a name on its own counts as the
// long one.
std::string parserName(const OptionSpec& option) {
  if (option.shortName.empty()) {
    return option.longName;
  }
  if (option.longName.empty()) {
    return option.shortName;
  }
  return option.longName + "," + option.shortName;
}

} // namespace

ParsedOptions::ParsedOptions(int& argc, char** argv, const std::vector<OptionSpec>& table) {
  po::options_description description(po::options_description::m_default_line_length,
                                      po::options_description::m_default_line_length / 2);
  for (const OptionSpec& option : table) {
    description.add_options()(parserName(option).c_str(), makeSemantic(option), option.description.c_str());
  }
  // Unknown options raise no error here and store() leaves them out, so a lone "--captrue=x" ends
  // as a missing command.
  const po::parsed_options parsed = po::command_line_parser(argc, argv).options(description).allow_unregistered().run();
  // The false keeps the argument bytes as given, with no conversion from UTF-8 to the local
  // character set; getText() decodes them itself.
  po::store(parsed, values_, false);
  // Rows marked required are checked here, not in store().
  po::notify(values_);
}

// Boost files a value under the long name, or under the short one for a row that has no other, so
// both are tried. The pointer leads into values_ and is valid only as long as this object.
const po::variable_value* ParsedOptions::find(const OptionSpec& option) const {
  for (const std::string* name : {&option.shortName, &option.longName}) {
    const auto entry = values_.find(*name);
    if (entry != values_.end()) {
      return &entry->second;
    }
  }
  return nullptr;
}

bool ParsedOptions::has(const OptionSpec& option) const {
  return find(option) != nullptr;
}

std::string ParsedOptions::getString(const OptionSpec& option) const {
  const po::variable_value* value = find(option);
  if (value == nullptr) {
    throw std::runtime_error("no option " + option.longName + " found");
  }
  return value->as<std::string>();
}

int ParsedOptions::getInt(const OptionSpec& option, const int& defaultValue) const {
  const po::variable_value* value = find(option);
  return value == nullptr ? defaultValue : value->as<int>();
}

std::u16string ParsedOptions::getText(const OptionSpec& option) const {
  const std::string text = getString(option);
  return utf8::toUtf16(text.c_str()); // up to the first zero byte
}
