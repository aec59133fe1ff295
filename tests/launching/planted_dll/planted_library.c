// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

/* A stranger's HCUsbSDK.dll, as someone could put it in the working directory of a launching
   program: it exports every call that the tool imports from the card SDK, so that the loader
   binds it, and ends the process with exit code 77 as soon as it is loaded. Neither the tool
   (0, 1 or 2) nor the simulator ends a run with that code, and the process prints nothing. */

#include <windows.h>

/* The bodies never run: the process ends while the loader still attaches this library. */
/* NOLINTBEGIN(readability-identifier-naming): the names the tool imports */
#define USB_SDK_CALL(result, name, parameters, arguments)                                                              \
  __declspec(dllexport) void name(void) {}
#include "readers/card/usb_sdk_calls.h"
#undef USB_SDK_CALL
/* NOLINTEND(readability-identifier-naming) */

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    ExitProcess(77);
  }
  return TRUE;
}
