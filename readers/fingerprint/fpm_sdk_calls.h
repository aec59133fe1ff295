// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

/* The calls of the fingerprint module SDK, in the order of their ordinals, one a line:

     FPM_SDK_CALL(ordinal, return type, name, (parameters), (arguments))

   the arguments being the parameters' names. Windows binds the calls by ordinal alone; the
   names are ELF's symbols. Define FPM_SDK_CALL and include this file to have something written
   for every call: fpm_sdk.h declares them, the simulator names them, and the allocation sweep's
   preload library passes each on. The build reads the same lines
   (cmake/WindowsImportLibraries.cmake makes FPModule_SDK.def from them, every entry NONAME), and
   so does tests/binary/check_windows_binary.py for the ordinals the Windows binaries import and
   export: keep each call on one line. Every parameter is at most 4 bytes wide on 32-bit
   Windows, so a call's stdcall decoration is @ four times its number of arguments; the 32-bit
   link fails where that does not hold. */

#ifndef FPM_SDK_CALL
#error "define FPM_SDK_CALL(ordinal, result, name, parameters, arguments) before including this list"
#endif

/* clang-format off */
/* 0 when a module is present and open */
FPM_SDK_CALL(1,  int32_t, fpm_open,              (void), ())
/* the result means nothing */
FPM_SDK_CALL(7,  int32_t, fpm_set_callback,      (FpmCallback callback), (callback))
/* writes a 512-byte template; 0 on success */
FPM_SDK_CALL(8,  int32_t, fpm_enrol,             (uint8_t* templateBuffer), (templateBuffer))
/* the low 8 bits are the quality */
FPM_SDK_CALL(9,  int32_t, fpm_template_quality,  (const uint8_t* templateBuffer), (templateBuffer))
/* writes 64 bytes of device information; 0 on success */
FPM_SDK_CALL(10, int32_t, fpm_device_info,       (char* text), (text))
/* 0 on success */
FPM_SDK_CALL(13, int32_t, fpm_set_collect_times, (uint32_t times), (times))
/* clang-format on */
