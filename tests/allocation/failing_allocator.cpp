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

/// Calls the SDK function `name` of the library behind this one, outside the count.
template <typename Result, typename... Arguments> Result vendorCall(const char* name, Arguments... arguments) {
  ++vendorDepth;
  using Function = Result(VENDOR_CALL*)(Arguments...) noexcept;
  const auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  const Result result = next(arguments...);
  --vendorDepth;
  return result;
}

UsbEnumCallback toolCallback = nullptr;

void VENDOR_CALL countedCallback(UsbDeviceInfo* info, void* user) noexcept {
  --vendorDepth;
  toolCallback(info, user);
  ++vendorDepth;
}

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

int VENDOR_CALL USB_SDK_Init(void) noexcept {
  return vendorCall<int>("USB_SDK_Init");
}
int VENDOR_CALL USB_SDK_Cleanup(void) noexcept {
  return vendorCall<int>("USB_SDK_Cleanup");
}
uint32_t VENDOR_CALL USB_SDK_GetLastError(void) noexcept {
  return vendorCall<uint32_t>("USB_SDK_GetLastError");
}
const char* VENDOR_CALL USB_SDK_GetErrorMsg(uint32_t code) noexcept {
  return vendorCall<const char*>("USB_SDK_GetErrorMsg", code);
}
int VENDOR_CALL USB_SDK_EnumDevice(UsbEnumCallback callback, void* user) noexcept {
  toolCallback = callback;
  return vendorCall<int>("USB_SDK_EnumDevice", callback != nullptr ? countedCallback : nullptr, user);
}
int32_t VENDOR_CALL USB_SDK_Login(UsbLoginInfo* info, UsbLoginResult* result) noexcept {
  return vendorCall<int32_t>("USB_SDK_Login", info, result);
}
int VENDOR_CALL USB_SDK_Logout(int32_t handle) noexcept {
  return vendorCall<int>("USB_SDK_Logout", handle);
}
int VENDOR_CALL USB_SDK_SetDeviceConfig(int32_t handle, uint32_t command, UsbConfigInput* input,
                                        UsbConfigOutput* output) noexcept {
  return vendorCall<int>("USB_SDK_SetDeviceConfig", handle, command, input, output);
}
int VENDOR_CALL USB_SDK_GetDeviceConfig(int32_t handle, uint32_t command, UsbConfigInput* input,
                                        UsbConfigOutput* output) noexcept {
  return vendorCall<int>("USB_SDK_GetDeviceConfig", handle, command, input, output);
}
int32_t VENDOR_CALL fpm_open(void) noexcept {
  return vendorCall<int32_t>("fpm_open");
}
int32_t VENDOR_CALL fpm_set_callback(FpmCallback callback) noexcept {
  return vendorCall<int32_t>("fpm_set_callback", callback);
}
int32_t VENDOR_CALL fpm_enrol(uint8_t* templateBuffer) noexcept {
  return vendorCall<int32_t>("fpm_enrol", templateBuffer);
}
int32_t VENDOR_CALL fpm_template_quality(const uint8_t* templateBuffer) noexcept {
  return vendorCall<int32_t>("fpm_template_quality", templateBuffer);
}
int32_t VENDOR_CALL fpm_device_info(char* text) noexcept {
  return vendorCall<int32_t>("fpm_device_info", text);
}
int32_t VENDOR_CALL fpm_set_collect_times(uint32_t times) noexcept {
  return vendorCall<int32_t>("fpm_set_collect_times", times);
}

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
