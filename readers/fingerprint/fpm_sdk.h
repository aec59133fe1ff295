#pragma once

/* The fingerprint module SDK, FPModule_SDK.dll. Windows binds it by ordinal only, through an
   import library made from FPModule_SDK.def; ELF systems bind the fpm_* symbols of
   libFPModule_SDK.so. No operation names a device: the SDK addresses its one module itself. */

#include "readers/vendor_call.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void(VENDOR_CALL* FpmCallback)(uint32_t first, uint32_t second) VENDOR_NOTHROW;

/* ordinal 1: 0 when a module is present and open */
int32_t VENDOR_CALL fpm_open(void) VENDOR_NOTHROW;
/* ordinal 7; the result means nothing */
int32_t VENDOR_CALL fpm_set_callback(FpmCallback callback) VENDOR_NOTHROW;
/* ordinal 8: writes a 512-byte template; 0 on success */
int32_t VENDOR_CALL fpm_enrol(uint8_t* templateBuffer) VENDOR_NOTHROW;
/* ordinal 9: the low 8 bits are the quality */
int32_t VENDOR_CALL fpm_template_quality(const uint8_t* templateBuffer) VENDOR_NOTHROW;
/* ordinal 10: writes 64 bytes of device information; 0 on success */
int32_t VENDOR_CALL fpm_device_info(char* text) VENDOR_NOTHROW;
/* ordinal 13: 0 on success */
int32_t VENDOR_CALL fpm_set_collect_times(uint32_t times) VENDOR_NOTHROW;

#ifdef __cplusplus
}
#endif

#define FPM_TEMPLATE_SIZE 512
#define FPM_DEVICE_INFO_SIZE 64
