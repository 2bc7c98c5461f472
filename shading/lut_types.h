// Filling the table of a shared LUT record according to its type.
#pragma once

#include "xelk/lut.h"

// True for the types that carry a 64 KB table.
bool lutHasTable(uint32_t type);
// True for the types whose table is filled from the palette's pens.
bool lutReadsPalette(uint32_t type);
// Fills the zeroed 64 KB table of `lut` from its type, levels and colour.
void fillLUTTable(const LUT& lut, const Palette* palette, uint8_t* table);
