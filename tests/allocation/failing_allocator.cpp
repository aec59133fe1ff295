// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

// A preload library for the allocation sweep. It interposes malloc, calloc, realloc and every
// operator new, counts the allocations the tool makes once main has started, and fails the N-th
// (ENROLMENT_READER_FAIL_ALLOCATION=N; 0 or unset only counts). Allocations inside a vendor SDK
// call are neither counted nor failed, as a real SDK reports its own failures; those of a
// callback the SDK calls back into the tool are. At exit it writes "count=C failed=F" to the
// file ENROLMENT_READER_ALLOCATION_REPORT names.
#include "readers/card/usb_sdk.h"
#include "readers/fingerprint/fpm_sdk.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <new>
#include <unistd.h>

// glibc's own allocator and start entry, which this library wraps, keep glibc's names.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* address, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)

namespace {

bool counting = false;
int vendorDepth = 0;
long allocations = 0;
long failAt = 0;
bool failed = false;
const char* reportPath = nullptr;
int (*toolMain)(int, char**, char**) = nullptr;

bool failThisOne() {
  if (!counting || vendorDepth > 0) {
    return false;
  }
  ++allocations;
  if (allocations != failAt) {
    return false;
  }
  failed = true;
  return true;
}

void writeReport() {
  counting = false;
  if (reportPath == nullptr) {
    return;
  }
  char text[64];
  const int length = std::snprintf(text, sizeof text, "count=%ld failed=%d\n", allocations, failed ? 1 : 0);
  const int file = open(reportPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file >= 0) {
    static_cast<void>(write(file, text, static_cast<std::size_t>(length)));
    close(file);
  }
}

int countingMain(int argc, char** argv, char** environment) {
  const char* failure = std::getenv("ENROLMENT_READER_FAIL_ALLOCATION");
  failAt = failure != nullptr ? std::strtol(failure, nullptr, 10) : 0;
  reportPath = std::getenv("ENROLMENT_READER_ALLOCATION_REPORT");
  static_cast<void>(std::atexit(writeReport));
  counting = true;
  return toolMain(argc, argv, environment);
}

/// Null for the failed allocation; alignment 0 asks for malloc's own.
void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept {
  if (failThisOne()) {
    return nullptr;
  }
  const std::size_t bytes = size != 0 ? size : 1;
  return alignment == 0 ? __libc_malloc(bytes) : __libc_memalign(alignment, bytes);
}

void* allocate(std::size_t size, std::size_t alignment = 0) {
  void* address = allocateOrNull(size, alignment);
  if (address == nullptr) {
    throw std::bad_alloc();
  }
  return address;
}

UsbEnumCallback toolCallback = nullptr;

void VENDOR_CALL countedCallback(UsbDeviceInfo* info, void* user) noexcept {
  --vendorDepth;
  toolCallback(info, user);
  ++vendorDepth;
}

/// An argument as the SDK behind this library gets it: the tool's enumeration callback through
/// countedCallback, which counts what the callback allocates; any other as it is.
template <typename Argument> Argument passedOn(Argument argument) {
  return argument;
}
UsbEnumCallback passedOn(UsbEnumCallback callback) {
  toolCallback = callback;
  return callback != nullptr ? countedCallback : nullptr;
}

/// Calls the SDK function `name`, of type `Function`, of the library behind this one, outside
/// the count.
template <typename Function> struct NextCall;
template <typename Result, typename... Arguments> struct NextCall<Result(VENDOR_CALL*)(Arguments...) noexcept> {
  const char* name;

  Result operator()(Arguments... arguments) const {
    ++vendorDepth;
    const auto next = reinterpret_cast<Result(VENDOR_CALL*)(Arguments...) noexcept>(dlsym(RTLD_NEXT, name));
    const Result result = next(passedOn(arguments)...);
    --vendorDepth;
    return result;
  }
};

} // namespace

extern "C" {

// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming): glibc's start entry
int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*loaderFini)(), void* stackEnd) {
  toolMain = main;
  using Start = int (*)(int (*)(int, char**, char**), int, char**, void (*)(), void (*)(), void (*)(), void*);
  const auto next = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "__libc_start_main"));
  return next(countingMain, argc, argv, init, fini, loaderFini, stackEnd);
}

void* malloc(std::size_t size) {
  if (failThisOne()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  if (failThisOne()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_calloc(count, size);
}

void* realloc(void* address, std::size_t size) {
  if (failThisOne()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(address, size);
}

// Every SDK call, passed on to the library behind this one. `arguments` is a parenthesised list
// already: the call's argument list.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define USB_SDK_CALL(result, name, parameters, arguments)                                                              \
  result VENDOR_CALL name parameters noexcept {                                                                        \
    return NextCall<decltype(&(name))>{#name} arguments;                                                               \
  }
// NOLINTEND(bugprone-macro-parentheses)
#define FPM_SDK_CALL(ordinal, result, name, parameters, arguments) USB_SDK_CALL(result, name, parameters, arguments)
#include "readers/card/usb_sdk_calls.h"
#include "readers/fingerprint/fpm_sdk_calls.h"
#undef FPM_SDK_CALL
#undef USB_SDK_CALL

} // extern "C"

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, static_cast<std::size_t>(alignment));
}
