// Reading and writing the big-endian words of scene files.
#pragma once

#include <bit>
#include <cstdint>

// Shifting bytes into place makes the result independent of the host's byte order and of the
// pointer's alignment.
inline uint32_t readU32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}
inline int32_t readI32(const uint8_t* bytes) { return static_cast<int32_t>(readU32(bytes)); }
inline float readF32(const uint8_t* bytes) { return std::bit_cast<float>(readU32(bytes)); }
// A 16.16 value as a float.
inline float readFixed(const uint8_t* bytes) {
  // The division is exact but the conversion before it rounds beyond 24 significant bits.
  // 0x00018000 gives 1.5, and 0xFFFF8000, read as negative, gives -0.5.
  return static_cast<float>(readI32(bytes)) / 65536.0f;
}

inline void writeU32(uint8_t* bytes, uint32_t value) {
  bytes[0] = static_cast<uint8_t>(value >> 24);
  bytes[1] = static_cast<uint8_t>(value >> 16);
  bytes[2] = static_cast<uint8_t>(value >> 8);
  bytes[3] = static_cast<uint8_t>(value);
}
inline void writeF32(uint8_t* bytes, float value) {
  writeU32(bytes, std::bit_cast<uint32_t>(value));
}
