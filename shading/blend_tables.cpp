// Single-purpose blend tables: an entity's transparency table, a view's mix table and the
// additive table.
#include <algorithm>

#include "shading/table_pens.h"
#include "xelk/entity.h"
#include "xelk/lut.h"
#include "xelk/memory.h"

namespace {

// These bits decide which kind of transparency table an entity gets. SFTrn as the only one set
// means a flat colour, SFTrn together with another means a textured or shaded surface. Flags
// outside this mask do not affect the choice.
constexpr uint32_t kRenderTypeBits = SFTrn | SFTxt | SFEnv | SFBmp | SFPrs | SFGur;

// Fills a new 64 KB table with entry(h, l) for every pair; null when it cannot be allocated.
template <typename Entry>
uint8_t* newTable(Entry entry) {
  auto* table = static_cast<uint8_t*>(XELK_malloc(kTableSize));
  if (table != nullptr) fillTable(table, entry);
  return table;
}

// A flat transparent colour over background pen b: only the first 256 entries.
void fillFlatTransparency(const Palette* palette, const TablePens& pen, uint32_t color, int32_t a,
                          uint8_t* table) {
  // The weights opaque and a add up to 255, so the two truncated shares of 8-bit guns cannot sum
  // past 255. With a = 64, a colour gun of 200 gives 200 * 191 / 255 = 149, a pen gun of 100 gives
  // 25, and 174 is fitted.
  const int32_t opaque = 255 - a;
  const int32_t orr = static_cast<int32_t>((color >> 16) & 0xFF) * opaque / 255;
  const int32_t og = static_cast<int32_t>((color >> 8) & 0xFF) * opaque / 255;
  const int32_t ob = static_cast<int32_t>(color & 0xFF) * opaque / 255;
  for (uint32_t b = 0; b < 256; ++b) {
    table[b] =
        fitPen(palette, orr + pen[b].r * a / 255, og + pen[b].g * a / 255, ob + pen[b].b * a / 255);
  }
}

// Surface pen s over background pen b, both weighted once per pen beforehand.
void fillSurfaceTransparency(const Palette* palette, const TablePens& pen, int32_t a,
                             uint8_t* table) {
  TablePens background, surface;
  for (uint32_t p = 0; p < 256; ++p) {
    background[p] = {pen[p].r * a / 255, pen[p].g * a / 255, pen[p].b * a / 255};
    surface[p] = {pen[p].r * (255 - a) / 255, pen[p].g * (255 - a) / 255,
                  pen[p].b * (255 - a) / 255};
  }
  for (uint32_t s = 0; s < 256; ++s) {
    for (uint32_t b = 0; b < 256; ++b) {
      table[s * 256 + b] = fitPen(palette, surface[s].r + background[b].r,
                                  surface[s].g + background[b].g, surface[s].b + background[b].b);
    }
  }
}

}  // namespace

uint8_t* XELK_PrecalcTransLUT(ObjectEntity* entity, const Palette* palette) {
  if (palette == nullptr) return nullptr;
  uint8_t* table = entity->TransTable;
  // The full 64 KB is allocated even for a flat colour, so a later call can refill the same block
  // with a surface table.
  if (table == nullptr) table = static_cast<uint8_t*>(XELK_malloc(kTableSize));
  if (table == nullptr) return nullptr;

  const auto a = static_cast<int32_t>(entity->Color >> 24);  // 0 opaque, 255 fully transparent
  if ((entity->SurfaceFlags & kRenderTypeBits) == SFTrn) {
    fillFlatTransparency(palette, tablePensOf(palette), entity->Color, a, table);
  } else if (entity->SurfaceFlags & SFTrn) {
    fillSurfaceTransparency(palette, tablePensOf(palette), a, table);
  } else {
    // Without SFTrn the entity keeps no table, so null here is a regular answer as well as the
    // sign of a failure.
    XELK_free(table);
    entity->TransTable = nullptr;
    return nullptr;
  }
  entity->TransTable = table;
  return table;
}

uint8_t* XELK_PrecalcMixLUT(const Palette* palette) {
  if (palette == nullptr) return nullptr;
  const TablePens pen = tablePensOf(palette);
  // The weights 156 and 100 add up to 256, which the shift divides out. They differ, so the index
  // order matters: guns j = 200 and i = 100 mix to 160, swapped they mix to 139.
  return newTable([&](uint32_t i, uint32_t j) {
    return fitPen(palette, (pen[j].r * 156 + pen[i].r * 100) >> 8,
                  (pen[j].g * 156 + pen[i].g * 100) >> 8, (pen[j].b * 156 + pen[i].b * 100) >> 8);
  });
}

uint8_t* XELK_PrecalcAddLUT(const Palette* palette) {
  if (palette == nullptr) return nullptr;
  const TablePens pen = tablePensOf(palette);
  return newTable([&](uint32_t i, uint32_t j) {
    return fitPen(palette, std::min(pen[i].r + pen[j].r, 255), std::min(pen[i].g + pen[j].g, 255),
                  std::min(pen[i].b + pen[j].b, 255));
  });
}
