/*
 * Copies a palette's guns, three per pen, into 256 entries, leaving pens beyond its colour count
 * zero.
 */
#include "shading/table_pens.h"

#include "shading/color_table.h"

TablePens tablePensOf(const Palette* palette) {
  TablePens pens{};
  const uint32_t count = colorTableCount(palette->Colors);
  for (uint32_t p = 0; p < pens.size() && p < count; ++p) {
    pens[p] = {palette->Guns[3 * p], palette->Guns[3 * p + 1], palette->Guns[3 * p + 2]};
  }
  return pens;
}
