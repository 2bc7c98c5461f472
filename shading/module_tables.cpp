// The module-wide shine and arc-sine tables, and the perspective table that no longer exists.
#include "shading/module_tables.h"

#include <cmath>
#include <numbers>

#include "shading/table_arithmetic.h"
#include "shading/table_pens.h"
#include "xelk/lut.h"
#include "xelk/memory.h"

// Builds two lookup tables that are shared through global pointers. The shine table depends on a
// palette and is refilled in place by each further build call, while the arc-sine table is
// computed once and kept until freed. The perspective calls do no work and report success.
uint8_t* XELK_ShineLUT = nullptr;
int32_t* XELK_ArcSineTable = nullptr;

uint32_t XELK_PrecalcShineLUT(const Palette* palette, int32_t offset) {
  if (palette == nullptr) return 0;
  if (XELK_ShineLUT == nullptr) XELK_ShineLUT = static_cast<uint8_t*>(XELK_malloc(kTableSize));
  if (XELK_ShineLUT == nullptr) return 0;
  const TablePens pen = tablePensOf(palette);
  fillTable(XELK_ShineLUT, [&](uint32_t m, uint32_t p) {
    // With offset 64, level 100 raises each gun by 36 and level 0 lowers it by 64.
    const int32_t lift = sub32(static_cast<int32_t>(m), offset);
    return fitPen(palette, clampGun(add32(pen[p].r, lift)), clampGun(add32(pen[p].g, lift)),
                  clampGun(add32(pen[p].b, lift)));
  });
  return 1;
}

void XELK_FreeShineLUT() {
  XELK_free(XELK_ShineLUT);
  // Without this a later build would fill freed memory.
  XELK_ShineLUT = nullptr;
}

uint32_t XELK_PrecalcArcSineTable() {
  if (XELK_ArcSineTable != nullptr) return 1;  // its values never change
  auto* table = static_cast<int32_t*>(XELK_calloc(256, sizeof(int32_t)));
  if (table == nullptr) return 0;
  constexpr double kInverse170 = 1.0 / 170.0;
  constexpr double kHalfPi = std::numbers::pi / 2.0;
  constexpr double kScale = 256.0 / std::numbers::pi;
  for (int32_t k = 0; k < 256; ++k) {
    const auto x = static_cast<float>(127 - k);
    // Dividing by 170 keeps the argument inside asin's domain; entries run from 196 at k = 0 down
    // to 58 at k = 255.
    table[k] = static_cast<int32_t>((std::asin(x * kInverse170) + kHalfPi) * kScale);
  }
  XELK_ArcSineTable = table;
  return 1;
}

void XELK_FreeArcSineTable() {
  XELK_free(XELK_ArcSineTable);
  XELK_ArcSineTable = nullptr;
}

uint32_t XELK_PrecalcPerspectiveTable() { return 1; }

void XELK_FreePerspectiveTable() {}
