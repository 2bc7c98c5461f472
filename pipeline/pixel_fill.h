// Every value of a stretch of a buffer set to one value: bytes by memset, wider values in blocks
// of 64 bytes whose loop of fixed length the compiler writes as vector stores.
#pragma once

#include <cstddef>
#include <cstring>

template <typename T>
void fillValues(T* values, size_t count, T value) {
  if constexpr (sizeof(T) == 1) {
    std::memset(values, static_cast<unsigned char>(value), count);
  } else {
    constexpr size_t kBlock = 64 / sizeof(T);
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
      for (size_t k = 0; k < kBlock; ++k) values[i + k] = value;
    }
    for (; i < count; ++i) values[i] = value;
  }
}
