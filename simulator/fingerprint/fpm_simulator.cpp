// Placeholder: one module that opens and enrols a fixed template.
#include "readers/fingerprint/fpm_sdk.h"

#include <cstring>

extern "C" {
int32_t VENDOR_CALL fpm_open(void) {
  return 0;
}
int32_t VENDOR_CALL fpm_set_callback(FpmCallback) {
  return 0;
}
int32_t VENDOR_CALL fpm_enrol(uint8_t* templateBuffer) {
  std::memset(templateBuffer, 7, 512);
  return 0;
}
int32_t VENDOR_CALL fpm_template_quality(const uint8_t*) {
  return 80;
}
int32_t VENDOR_CALL fpm_device_info(char* text) {
  std::memcpy(text, "SIMULATED_1", 11);
  return 0;
}
int32_t VENDOR_CALL fpm_set_collect_times(uint32_t) {
  return 0;
}
}
