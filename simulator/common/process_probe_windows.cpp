// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "simulator/common/process_probe.hpp"

#include "simulator/common/trace.hpp"

#include <windows.h>

namespace sim {

std::string probeLibrary(const std::string& name) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
  // Passing -1 makes the length count the terminating NUL, so "abc" needs 4. A name that cannot be
  // converted gives 0; one character is then still allocated so that &wide[0] is valid.
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, &wide[0], length);
  HMODULE module =
      LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module == nullptr) {
    return "found=no error=" + std::to_string(GetLastError());
  }
  // Drops the reference the probe took, so asking about a library does not keep it loaded.
  FreeLibrary(module);
  return "found=yes";
}

std::string standardOutputPosition() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  LARGE_INTEGER position{};
  // A move of zero bytes from FILE_CURRENT reads the position without changing it.
  if (output == INVALID_HANDLE_VALUE || output == nullptr || GetFileType(output) != FILE_TYPE_DISK ||
      !SetFilePointerEx(output, LARGE_INTEGER{}, &position, FILE_CURRENT)) {
    return "";
  }
  return " stdout_bytes=" + std::to_string(position.QuadPart);
}

// The stack grows downwards, so its upper limit is the end beyond the outermost frame.
std::uintptr_t stackEnd() {
  ULONG_PTR lowest = 0;
  ULONG_PTR highest = 0;
  GetCurrentThreadStackLimits(&lowest, &highest);
  return highest;
}

std::string errorMode() {
  // Mode 3 gives "error_mode=0x0003".
  return "error_mode=" + hex(GetErrorMode());
}

} // namespace sim
