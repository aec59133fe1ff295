// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

/* The calls of the card reader USB SDK, in the order of its exports, one a line:

     USB_SDK_CALL(return type, name, (parameters), (arguments))

   the arguments being the parameters' names. Define USB_SDK_CALL and include this file to have
   something written for every call: usb_sdk.h declares them, the simulator names them, and the
   allocation sweep's preload library passes each on. The build reads the same lines
   (cmake/WindowsImportLibraries.cmake makes HCUsbSDK.def from them), and so does
   tests/binary/check_windows_binary.py for the names the Windows binaries import and export: keep
   each call on one line. Every parameter is at most 4 bytes wide on 32-bit Windows, so a call's
   stdcall decoration is @ four times its number of arguments; the 32-bit link fails where that
   does not hold. */

#ifndef USB_SDK_CALL
#error "define USB_SDK_CALL(result, name, parameters, arguments) before including this list"
#endif

/* clang-format off */
USB_SDK_CALL(int,         USB_SDK_Init,            (void), ())
USB_SDK_CALL(int,         USB_SDK_Cleanup,         (void), ())
USB_SDK_CALL(uint32_t,    USB_SDK_GetLastError,    (void), ())
/* The text is owned by the SDK; may be null. */
USB_SDK_CALL(const char*, USB_SDK_GetErrorMsg,     (uint32_t code), (code))
USB_SDK_CALL(int,         USB_SDK_EnumDevice,      (UsbEnumCallback callback, void* user), (callback, user))
/* A negative handle is a failure; 0 is a valid handle. */
USB_SDK_CALL(int32_t,     USB_SDK_Login,           (UsbLoginInfo* info, UsbLoginResult* result), (info, result))
USB_SDK_CALL(int,         USB_SDK_Logout,          (int32_t handle), (handle))
USB_SDK_CALL(int,         USB_SDK_SetDeviceConfig, (int32_t handle, uint32_t command, UsbConfigInput* input, UsbConfigOutput* output), (handle, command, input, output))
USB_SDK_CALL(int,         USB_SDK_GetDeviceConfig, (int32_t handle, uint32_t command, UsbConfigInput* input, UsbConfigOutput* output), (handle, command, input, output))
/* clang-format on */
