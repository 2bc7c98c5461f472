// What the file fuzz targets share: the FORM size of an image cut to its bytes, a palette, and
// a map hook that hands out raw texel blocks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "xelk/memory.h"
#include "xelk/palette.h"

// A memory image must hold its whole FORM: a larger size is cut to the `size` bytes there are.
inline void fitFormSize(uint8_t* bytes, size_t size) {
  if (size < 8 || std::memcmp(bytes, "FORM", 4) != 0) return;
  const uint32_t declared =
      uint32_t{bytes[4]} << 24 | uint32_t{bytes[5]} << 16 | uint32_t{bytes[6]} << 8 | bytes[7];
  const auto held = static_cast<uint32_t>(std::min<size_t>(size - 8, UINT32_MAX));
  const uint32_t fitted = std::min(declared, held);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(fitted >> (24 - 8 * i));
}

// A scene or light-effect image also holds at least the 12 bytes of a header: a shorter one is
// padded with zeros.
inline void fitImage(std::vector<uint8_t>& bytes) {
  if (bytes.size() < 12) bytes.resize(12);
  fitFormSize(bytes.data(), bytes.size());
}

// An 8 × 8 × 4 colour cube with a hash table.
inline Palette* fuzzPalette() {
  static Palette* palette = [] {
    XELK_InitFFBPpower2();
    static uint32_t table[2 + 3 * 256];
    table[0] = 256u << 16;
    for (uint32_t pen = 0; pen < 256; ++pen) {
      table[1 + 3 * pen] = (pen >> 5) * 255 / 7 << 24;
      table[2 + 3 * pen] = ((pen >> 2) & 7) * 255 / 7 << 24;
      table[3 + 3 * pen] = (pen & 3) * 255 / 3 << 24;
    }
    const TagItem tags[] = {{XELKT_PaletteColors, reinterpret_cast<uintptr_t>(table)},
                            {XELKT_PaletteHash, 1},
                            {TAG_DONE, 0}};
    return XELK_AllocPaletteA(tags);
  }();
  return palette;
}

// A raw 256 × 256 block of RGB15 texels (CLUT8 reads the first half), from the engine's heap.
inline void* rawMapHook(const char* name) {
  const uint32_t bytes = 256 * 256 * 2;
  auto* block = static_cast<uint8_t*>(XELK_malloc(bytes));
  if (block != nullptr) std::memset(block, static_cast<int>(std::strlen(name) * 37), bytes);
  return block;
}
