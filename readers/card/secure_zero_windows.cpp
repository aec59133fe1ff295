/*
 * Implements secureZero on Windows by handing the buffer to SecureZeroMemory.
 */
#include "readers/card/secure_zero.hpp"

#include <windows.h>

void secureZero(void* data, std::size_t size) noexcept {
  SecureZeroMemory(data, size);
}
