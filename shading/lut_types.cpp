// The six table types of shared LUT records. Per-row and per-column products are computed once,
// outside the loop over the 256 entries they serve.
#include "shading/lut_types.h"

#include "shading/table_arithmetic.h"
#include "shading/table_pens.h"

namespace {

// Destination plus (sign +1) or minus (sign -1) Level × source: h source, l destination.
void fillAddSub(const LUT& lut, const Palette* palette, const TablePens& pen, int32_t sign,
                uint8_t* table) {
  for (uint32_t s = 0; s < 256; ++s) {
    const int32_t ar = sign * (mul32(pen[s].r, lut.Level) >> 16);
    const int32_t ag = sign * (mul32(pen[s].g, lut.Level) >> 16);
    const int32_t ab = sign * (mul32(pen[s].b, lut.Level) >> 16);
    uint8_t* row = table + s * 256;
    for (uint32_t d = 0; d < 256; ++d) {
      row[d] = fitPen(palette, clampGun(pen[d].r + ar), clampGun(pen[d].g + ag),
                      clampGun(pen[d].b + ab));
    }
  }
}

// Destination blended towards source by Level: h source, l destination. A row whose weighted
// source is zero (a black source or a zero Level) leaves the destination as it is.
void fillMix(const LUT& lut, const Palette* palette, const TablePens& pen, uint8_t* table) {
  const int32_t keep = sub32(kFixedOne, lut.Level);
  for (uint32_t s = 0; s < 256; ++s) {
    const int32_t mr = mul32(pen[s].r, lut.Level);
    const int32_t mg = mul32(pen[s].g, lut.Level);
    const int32_t mb = mul32(pen[s].b, lut.Level);
    uint8_t* row = table + s * 256;
    const bool identity = mr == 0 && mg == 0 && mb == 0;
    for (uint32_t d = 0; d < 256; ++d) {
      if (identity) {
        row[d] = static_cast<uint8_t>(d);
        continue;
      }
      row[d] = fitPen(palette, clampGun(add32(mul32(pen[d].r, keep), mr) >> 16),
                      clampGun(add32(mul32(pen[d].g, keep), mg) >> 16),
                      clampGun(add32(mul32(pen[d].b, keep), mb) >> 16));
    }
  }
}

// Pen blended towards TintColor by a fraction running from Level (l = 0) to LevelEnd (l = 255):
// h pen, l level. A zero fraction leaves the pen as it is.
void fillTint(const LUT& lut, const Palette* palette, const TablePens& pen, uint8_t* table) {
  const auto cr = static_cast<int32_t>((lut.TintColor >> 16) & 0xFF);
  const auto cg = static_cast<int32_t>((lut.TintColor >> 8) & 0xFF);
  const auto cb = static_cast<int32_t>(lut.TintColor & 0xFF);
  const int32_t span = sub32(lut.LevelEnd, lut.Level);
  for (int32_t l = 0; l < 256; ++l) {
    const int32_t t = add32(lut.Level, mul32(l, span) / 255);
    const int32_t keep = sub32(kFixedOne, t);
    const int32_t tr = mul32(cr, t), tg = mul32(cg, t), tb = mul32(cb, t);
    for (uint32_t p = 0; p < 256; ++p) {
      uint8_t& entry = table[p * 256 + static_cast<uint32_t>(l)];
      if (t == 0) {
        entry = static_cast<uint8_t>(p);
        continue;
      }
      entry = fitPen(palette, clampGun(add32(mul32(pen[p].r, keep), tr) >> 16),
                     clampGun(add32(mul32(pen[p].g, keep), tg) >> 16),
                     clampGun(add32(mul32(pen[p].b, keep), tb) >> 16));
    }
  }
}

// Pen scaled by l / 255: h pen, l intensity.
void fillShade(const Palette* palette, const TablePens& pen, uint8_t* table) {
  for (int32_t l = 0; l < 256; ++l) {
    const int32_t t = l * kFixedOne / 255;
    for (uint32_t p = 0; p < 256; ++p) {
      table[p * 256 + static_cast<uint32_t>(l)] =
          fitPen(palette, clampGun(mul32(pen[p].r, t) >> 16), clampGun(mul32(pen[p].g, t) >> 16),
                 clampGun(mul32(pen[p].b, t) >> 16));
    }
  }
}

}  // namespace

bool lutHasTable(uint32_t type) {
  switch (type) {
    case LUTAdd:
    case LUTSub:
    case LUTMix:
    case LUTTint:
    case LUTBlank:
    case LUTShade:
      return true;
    default:
      return false;
  }
}

bool lutReadsPalette(uint32_t type) { return lutHasTable(type) && type != LUTBlank; }

void fillLUTTable(const LUT& lut, const Palette* palette, uint8_t* table) {
  if (!lutReadsPalette(lut.Type)) return;  // a blank table stays zero
  const TablePens pens = tablePensOf(palette);
  switch (lut.Type) {
    case LUTAdd:
      fillAddSub(lut, palette, pens, 1, table);
      break;
    case LUTSub:
      fillAddSub(lut, palette, pens, -1, table);
      break;
    case LUTMix:
      fillMix(lut, palette, pens, table);
      break;
    case LUTTint:
      fillTint(lut, palette, pens, table);
      break;
    case LUTShade:
      fillShade(palette, pens, table);
      break;
  }
}
