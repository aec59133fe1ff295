#pragma once

/* The calling convention of both vendor SDKs: stdcall on 32-bit Windows, the platform's only
   convention everywhere else. */
#if defined(_WIN32) && !defined(_WIN64)
#define VENDOR_CALL __stdcall
#else
#define VENDOR_CALL
#endif
