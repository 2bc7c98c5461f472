// Palettes for indexed pictures: a 256-pixel PPM picture (its pixels are the pens in order) or
// the CMAP of an ILBM picture, and the host colour table in which palettes enter the engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/png_file.h"

namespace xelk::tools {

// Reads a palette file of at most 4 MiB; throws CommandError naming the file and the reason.
// A CMAP of fewer than 256 colours leaves the further pens black; colours past the 256th are
// not used.
PenColours readPaletteFile(const std::string& path);

// The first 256 colours, the rest black.
PenColours penColours(const std::vector<uint32_t>& colours);

// Pen p shows the grey (p, p, p): for pens that come with no colours.
PenColours greyRamp();

// The engine's form of a palette: count 256 and first pen 0 in one word, three gun words per
// pen (the gun in the top byte), a closing zero word.
std::vector<uint32_t> hostColourTable(const PenColours& colours);

}  // namespace xelk::tools
