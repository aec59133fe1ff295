// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

/* The fingerprint module SDK, FPModule_SDK.dll, whose calls fpm_sdk_calls.h lists. Windows binds
   it by ordinal only, through an import library made from the FPModule_SDK.def that the build
   writes from that list; ELF systems bind the fpm_* symbols of libFPModule_SDK.so. No operation
   names a device: the SDK addresses its one module itself. */

#include "readers/vendor_call.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void(VENDOR_CALL* FpmCallback)(uint32_t first, uint32_t second) VENDOR_NOTHROW;

#define FPM_SDK_CALL(ordinal, result, name, parameters, arguments) result VENDOR_CALL name parameters VENDOR_NOTHROW;
#include "readers/fingerprint/fpm_sdk_calls.h"
#undef FPM_SDK_CALL

#ifdef __cplusplus
}
#endif

#define FPM_TEMPLATE_SIZE 512
#define FPM_DEVICE_INFO_SIZE 64
