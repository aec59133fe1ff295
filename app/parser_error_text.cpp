#include "app/parser_error_text.hpp"

namespace {

// Reaches the protected formatting of the parser's errors through a pointer to member, which a
// derived class may take; nothing is ever derived from the error itself.
struct ParserErrorFormat : boost::program_options::error_with_option_name {
  static const char* text(const error_with_option_name& error) {
    (error.*&ParserErrorFormat::substitute_placeholders)(error.m_error_template);
    return (error.*&ParserErrorFormat::m_message).c_str();
  }
};

} // namespace

const char* parserErrorText(const boost::program_options::error& error) {
  if (const auto* named = dynamic_cast<const boost::program_options::error_with_option_name*>(&error)) {
    return ParserErrorFormat::text(*named);
  }
  return error.what();
}
