// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "simulator/common/process_probe.hpp"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

// ELF loaders have no user directories to search.
std::string probeLibrary(const std::string&) {
  return "found=unsupported";
}

std::string standardOutputPosition() {
  struct stat status {};
  // A terminal or pipe gives an empty string, so the field vanishes from the trace line instead of
  // carrying a false number.
  if (fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) {
    return "";
  }
  // Seeking by zero from the current position only reads the offset. Text still waiting in the
  // process's own stdio buffers is not counted.
  const off_t position = lseek(STDOUT_FILENO, 0, SEEK_CUR);
  return position < 0 ? "" : " stdout_bytes=" + std::to_string(position);
}

std::uintptr_t stackEnd() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
    return 0;
  }
  void* lowest = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
  // Released before the return, so both outcomes of pthread_attr_getstack free what
  // pthread_getattr_np filled in.
  pthread_attr_destroy(&attributes);
  return known ? reinterpret_cast<std::uintptr_t>(lowest) + size : 0;
}

// A crash on a POSIX system shows no dialog, whatever the process asks.
std::string errorMode() {
  return "error_mode=unsupported";
}

} // namespace sim
