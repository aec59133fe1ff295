#include "readers/card/login_settings.hpp"

#include <cstdlib>
#include <stdexcept>

namespace {

std::string setting(const char* variable, const char* defaultValue, std::string::size_type fieldSize) {
  const char* value = std::getenv(variable);
  std::string text = value != nullptr ? value : defaultValue;
  if (text.size() > fieldSize) {
    throw std::runtime_error(std::string("Card reader login setting ") + variable + " is longer than " +
                             std::to_string(fieldSize) + " bytes");
  }
  return text;
}

} // namespace

LoginSettings loginSettingsFromEnvironment() {
  return {setting("ENROLMENT_READER_CARD_USER", "admin", 32), setting("ENROLMENT_READER_CARD_PASSWORD", "80642", 16)};
}
