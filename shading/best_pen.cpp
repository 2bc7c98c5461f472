// Best-pen fitting: the octree walk when the palette has one, else the hash bucket of the colour
// searched exactly, else an exact search over every fitting pen.
#include <array>

#include "shading/color_table.h"
#include "shading/pen_distance.h"
#include "xelk/palette.h"
#include "xelk/palette_search.h"

namespace {
constexpr std::array<uint32_t, 512> makeSquares() {
  std::array<uint32_t, 512> table{};
  for (int32_t i = 0; i < 512; ++i) table[i] = static_cast<uint32_t>((i - 256) * (i - 256));
  return table;
}
// Static storage, filled before the module runs: building the table cannot fail, and fitting
// works even before the host builds it.
std::array<uint32_t, 512> squares = makeSquares();
}  // namespace

uint32_t* XELK_FFBPpower2 = squares.data();

void XELK_InitFFBPpower2() {
  squares = makeSquares();
  XELK_FFBPpower2 = squares.data();
}

uint32_t XELK_FastFitBestPen(const Palette* palette, int32_t r, int32_t g, int32_t b) {
  // Guns are 8 bits; a host may pass any word, which must not index past the structures.
  r &= 0xFF;
  g &= 0xFF;
  b &= 0xFF;
  if (palette->Octree != nullptr) return XELK_FFBPOctree(palette->Octree, r, g, b);
  if (palette->Hash == nullptr) {
    const uint32_t count = fittingPenCount(colorTableCount(palette->Colors));
    return nearestPen(
        palette->Guns, count, [](uint32_t i) { return i; }, r, g, b);
  }
  const uint8_t* list = palette->Hash->Lists[(r >> 4) << 8 | (g >> 4) << 4 | (b >> 4)];
  if (list == nullptr) list = palette->Hash->Lists[HashTable::AllPens];
  if (list[0] == 0) return list[1];
  return nearestPen(
      palette->Guns, list[0] + 1u, [list](uint32_t i) { return list[1 + i]; }, r, g, b);
}
