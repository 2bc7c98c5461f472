// Reading a host colour table: its colour count and the pens that take part in fitting.
#pragma once

#include <cstdint>

inline uint32_t colorTableCount(const uint32_t* table) { return table[0] >> 16; }

// Pens 253..255 are left out of fitting.
inline uint32_t fittingPenCount(uint32_t count) { return count < 254 ? count : 253; }

// The 8-bit gun of a colour table word.
inline int32_t gunOf(uint32_t word) { return static_cast<int32_t>(word >> 24); }
