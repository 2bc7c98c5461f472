// Palettes for the shading tests: host colour tables built from colour lists, a few typical
// palettes, and the nearest pen found the plain way.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "xelk/palette.h"

namespace xelk::test {

struct Rgb {
  int32_t r, g, b;
};

// Gun values are repeated through all four bytes of their words, as hosts write them; only the
// top byte may be read.
inline std::vector<uint32_t> colorTable(const std::vector<Rgb>& colors) {
  std::vector<uint32_t> table;
  table.push_back(static_cast<uint32_t>(colors.size()) << 16);
  for (const Rgb& c : colors) {
    for (int32_t gun : {c.r, c.g, c.b}) table.push_back(static_cast<uint32_t>(gun) * 0x01010101u);
  }
  table.push_back(0);
  return table;
}

struct PaletteDeleter {
  void operator()(Palette* palette) const { XELK_FreePalette(palette); }
};
using PalettePtr = std::unique_ptr<Palette, PaletteDeleter>;

enum class Search { Exact, Hash, Octree };

inline PalettePtr makePalette(const std::vector<Rgb>& colors, Search search) {
  XELK_InitFFBPpower2();
  const std::vector<uint32_t> table = colorTable(colors);
  const TagItem tags[] = {{XELKT_PaletteColors, reinterpret_cast<uintptr_t>(table.data())},
                          {XELKT_PaletteHash, search == Search::Hash},
                          {XELKT_PaletteOctree, search == Search::Octree},
                          {TAG_DONE, 0}};
  return PalettePtr(XELK_AllocPaletteA(tags));
}

// 8 reds × 8 greens × 4 blues.
inline std::vector<Rgb> cubePalette() {
  std::vector<Rgb> colors;
  for (int32_t r = 0; r < 8; ++r) {
    for (int32_t g = 0; g < 8; ++g) {
      for (int32_t b = 0; b < 4; ++b) colors.push_back({r * 255 / 7, g * 255 / 7, b * 255 / 3});
    }
  }
  return colors;
}

// 256 colours from a fixed linear congruential sequence.
inline std::vector<Rgb> scatteredPalette() {
  std::vector<Rgb> colors;
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<int32_t>((state >> 16) & 0xFF);
  };
  for (int i = 0; i < 256; ++i) {
    const int32_t r = next();
    const int32_t g = next();
    colors.push_back({r, g, next()});
  }
  return colors;
}

inline uint32_t squaredDistance(const Rgb& a, const Rgb& b) {
  return static_cast<uint32_t>((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                               (a.b - b.b) * (a.b - b.b));
}

// The lowest of the nearest pens among the first `pens` colours.
inline uint32_t nearestPenOf(const std::vector<Rgb>& colors, uint32_t pens, const Rgb& c) {
  uint32_t best = 0;
  for (uint32_t p = 1; p < pens; ++p) {
    if (squaredDistance(colors[p], c) < squaredDistance(colors[best], c)) best = p;
  }
  return best;
}

}  // namespace xelk::test
