// A palette fitted to a set of colours by median cut: the colour space around the weighted
// samples is cut, box by box, at the weighted median of the box's widest channel until there
// is one box per pen; each pen takes its box's weighted mean.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/png_file.h"

namespace xelk::tools {

struct WeightedColour {
  uint32_t rgb;  // 0x00RRGGBB
  uint32_t weight;
};

// Fills pens 0 .. pens − 1 (at most 256) and leaves the rest black. Samples that share a colour
// add their weights; with no more distinct colours than pens every colour gets a pen of its own.
PenColours fitPalette(const std::vector<WeightedColour>& samples, uint32_t pens);

}  // namespace xelk::tools
