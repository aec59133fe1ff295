// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#pragma once

/* The calling convention of both vendor SDKs: stdcall on 32-bit Windows, the platform's only
   convention everywhere else. */
#if defined(_WIN32) && !defined(_WIN64)
#define VENDOR_CALL __stdcall
#else
#define VENDOR_CALL
#endif

/* Nothing is ever thrown across a vendor library's frames: its functions are noexcept to C++, and
   every callback they call catches all it could throw. */
#ifdef __cplusplus
#define VENDOR_NOTHROW noexcept
#else
#define VENDOR_NOTHROW
#endif
