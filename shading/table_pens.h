// The 256 pens a colour table is built over, fitting colours back to pens, and filling tables.
#pragma once

#include <array>
#include <cstdint>

#include "xelk/palette.h"

struct PenColor {
  int32_t r, g, b;
};

// Pens beyond the palette's colours read as black, so no builder reads past its gun array.
using TablePens = std::array<PenColor, 256>;
TablePens tablePensOf(const Palette* palette);

constexpr uint32_t kTableSize = 65536;

// Sets entry (h, l) of a 64 KB table, at h × 256 + l, to entry(h, l) for every pair.
template <typename Entry>
void fillTable(uint8_t* table, Entry entry) {
  for (uint32_t h = 0; h < 256; ++h) {
    for (uint32_t l = 0; l < 256; ++l) table[h * 256 + l] = entry(h, l);
  }
}

inline uint8_t fitPen(const Palette* palette, int32_t r, int32_t g, int32_t b) {
  return static_cast<uint8_t>(XELK_FastFitBestPen(palette, r, g, b));
}
