// Every value of a stretch of a buffer set to one value: bytes by memset, 16-bit values as pairs
// by wmemset (the C library's widest stores; a 32-bit wchar_t), wider values in blocks of 64
// bytes whose loop of fixed length the compiler writes as vector stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

template <typename T>
void fillValues(T* values, size_t count, T value) {
  if constexpr (sizeof(T) == 1) {
    std::memset(values, static_cast<unsigned char>(value), count);
  } else if constexpr (sizeof(T) == 2 && sizeof(wchar_t) == 4) {
    if (count != 0 && reinterpret_cast<uintptr_t>(values) % 4 != 0) *values++ = value, --count;
    uint16_t bits;
    std::memcpy(&bits, &value, 2);
    std::wmemset(reinterpret_cast<wchar_t*>(values), static_cast<wchar_t>(bits * 0x10001u),
                 count / 2);
    if (count % 2 != 0) values[count - 1] = value;
  } else {
    constexpr size_t kBlock = 64 / sizeof(T);
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
      for (size_t k = 0; k < kBlock; ++k) values[i + k] = value;
    }
    for (; i < count; ++i) values[i] = value;
  }
}
