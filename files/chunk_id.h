// Four-character chunk identifiers as the big-endian words they are in a file.
#pragma once

#include <cstdint>

constexpr uint32_t chunkId(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
         uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

inline constexpr uint32_t kFormId = chunkId("FORM");
inline constexpr uint32_t kXelkId = chunkId("XELK");
// The bytes before the first chunk: "FORM", the size of what follows, "XELK".
inline constexpr uint32_t kHeaderBytes = 12;
inline constexpr uint32_t kChunkHeaderBytes = 8;
// The version the writer emits; the reader takes every version up to it.
inline constexpr uint32_t kFileVersion = 8;
