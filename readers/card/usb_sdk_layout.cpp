// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// The records must match the SDK's binary layout byte for byte.
#include "readers/card/usb_sdk.h"

#include <cstddef>

// Three 4-byte integers, then 32 + 32 + 48 text bytes and 4 reserved ones: 12 + 112 + 4 = 128,
// with no padding.
static_assert(sizeof(UsbDeviceInfo) == 128);
static_assert(offsetof(UsbDeviceInfo, vendorId) == 4);
static_assert(offsetof(UsbDeviceInfo, productId) == 8);
static_assert(offsetof(UsbDeviceInfo, vendorName) == 12);
static_assert(offsetof(UsbDeviceInfo, description) == 44);
static_assert(offsetof(UsbDeviceInfo, serialNumber) == 76);
static_assert(offsetof(UsbDeviceInfo, reserved) == 124);

// Four integers take 16 bytes, the texts 32 + 16 + 48 and the reserved tail 80, which makes 192.
static_assert(sizeof(UsbLoginInfo) == 192);
static_assert(offsetof(UsbLoginInfo, mode) == 4);
static_assert(offsetof(UsbLoginInfo, vendorId) == 8);
static_assert(offsetof(UsbLoginInfo, productId) == 12);
static_assert(offsetof(UsbLoginInfo, userName) == 16);
static_assert(offsetof(UsbLoginInfo, password) == 48);
static_assert(offsetof(UsbLoginInfo, serialNumber) == 64);
static_assert(offsetof(UsbLoginInfo, reserved) == 112);

static_assert(sizeof(UsbLoginResult) == 128);

// The four single bytes follow the size directly, so the reserved 24 start at 8 and end at 32.
static_assert(sizeof(UsbStageInfo) == 32);
static_assert(offsetof(UsbStageInfo, first) == 4);
static_assert(offsetof(UsbStageInfo, firstSet) == 5);
static_assert(offsetof(UsbStageInfo, second) == 6);
static_assert(offsetof(UsbStageInfo, secondSet) == 7);
static_assert(offsetof(UsbStageInfo, reserved) == 8);

static_assert(sizeof(UsbCardRequest) == 32);
static_assert(offsetof(UsbCardRequest, request) == 4);

static_assert(sizeof(UsbCardInfo) == 32);
// 4 bytes of size and 2 of header put the card value at 6; as a byte array it needs no alignment,
// so no padding moves it.
static_assert(offsetof(UsbCardInfo, cardValue) == 6);

// The two records with pointers take the natural layout of the target.
static_assert(sizeof(void*) == 4 || sizeof(void*) == 8);
// Selects the expected offsets below: the first number is for 4-byte pointers, the second for
// 8-byte ones.
constexpr bool pointers32 = sizeof(void*) == 4;

static_assert(offsetof(UsbConfigInput, condition) == 0);
static_assert(offsetof(UsbConfigInput, conditionSize) == (pointers32 ? 4 : 8));
// With 8-byte pointers, conditionSize ends at 12 and 4 bytes of padding align this pointer to 16.
static_assert(offsetof(UsbConfigInput, inputBuffer) == (pointers32 ? 8 : 16));
static_assert(offsetof(UsbConfigInput, inputSize) == (pointers32 ? 12 : 24));
static_assert(offsetof(UsbConfigInput, reserved) == (pointers32 ? 16 : 28));
// With 8-byte pointers the fields end at 28 + 48 = 76, rounded up to 80 to keep the record's
// alignment.
static_assert(sizeof(UsbConfigInput) == (pointers32 ? 64 : 80));

static_assert(offsetof(UsbConfigOutput, outputBuffer) == 0);
static_assert(offsetof(UsbConfigOutput, outputSize) == (pointers32 ? 4 : 8));
static_assert(offsetof(UsbConfigOutput, reserved) == (pointers32 ? 8 : 12));
// Here 12 + 56 = 68 rounds up to 72, while 8 + 56 = 64 needs no rounding.
static_assert(sizeof(UsbConfigOutput) == (pointers32 ? 64 : 72));
