// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

/* The card reader vendor's USB SDK, HCUsbSDK.dll (libHCUsbSDK.so on ELF systems), imported by
   name: its records here, its calls listed in usb_sdk_calls.h. Every record is zero-filled by its
   writer before any field is set; texts are NUL-padded byte arrays, and a text that fills its
   whole field has no NUL. */

#include "readers/vendor_call.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct UsbDeviceInfo {
  uint32_t size;
  uint32_t vendorId;
  uint32_t productId;
  char vendorName[32];
  char description[32];
  char serialNumber[48];
  uint8_t reserved[4];
} UsbDeviceInfo;

typedef struct UsbLoginInfo {
  uint32_t size;
  uint32_t mode; /* the SDK expects 1000 */
  uint32_t vendorId;
  uint32_t productId;
  char userName[32];
  char password[16];
  char serialNumber[48];
  uint8_t reserved[80];
} UsbLoginInfo;

typedef struct UsbLoginResult {
  uint32_t size;
  uint8_t reserved[124];
} UsbLoginResult;

typedef struct UsbConfigInput {
  void* condition; /* always null */
  uint32_t conditionSize;
  void* inputBuffer;
  uint32_t inputSize;
  uint8_t reserved[48];
} UsbConfigInput;

typedef struct UsbConfigOutput {
  void* outputBuffer;
  uint32_t outputSize;
  uint8_t reserved[56];
} UsbConfigOutput;

/* Input of configuration command 256. */
typedef struct UsbStageInfo {
  uint32_t size;
  uint8_t first;
  uint8_t firstSet; /* 1 */
  uint8_t second;
  uint8_t secondSet; /* 1 */
  uint8_t reserved[24];
} UsbStageInfo;

/* Input of configuration command 260. */
typedef struct UsbCardRequest {
  uint32_t size;
  uint8_t request; /* 10 */
  uint8_t reserved[27];
} UsbCardRequest;

/* Output of configuration command 260. The card value, little-endian, is not 4-byte aligned. */
typedef struct UsbCardInfo {
  uint32_t size;
  uint8_t header[2];
  uint8_t cardValue[4];
  uint8_t reserved[22];
} UsbCardInfo;

typedef void(VENDOR_CALL* UsbEnumCallback)(UsbDeviceInfo* info, void* user) VENDOR_NOTHROW;

#define USB_SDK_CALL(result, name, parameters, arguments) result VENDOR_CALL name parameters VENDOR_NOTHROW;
#include "readers/card/usb_sdk_calls.h"
#undef USB_SDK_CALL

#ifdef __cplusplus
}
#endif

#define USB_CARD_READER_VENDOR_ID 0x0483u
#define USB_CARD_READER_PRODUCT_ID 0x5750u
#define USB_LOGIN_MODE 1000u
#define USB_COMMAND_STAGE 256u
#define USB_COMMAND_READ_CARD 260u
#define USB_CARD_REQUEST_READ 10u
