// The colours a loaded scene shows, for fitting a palette to a scene that comes without one:
// its objects' colours and their shades, the texels of its colour maps, the background, and all
// of them towards the fog colour when fog is on.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/palette_fitting.h"

struct Scene;

namespace xelk::tools {

// A colour 0x00RRGGBB with each channel times k (at most 255), and one mixed towards another by
// t (0 a, 1 b), rounded.
uint32_t scaledColour(uint32_t rgb, float k);
uint32_t mixedColour(uint32_t a, uint32_t b, float t);

// The maps must have been loaded in the RGB15 model, so their texels are colours.
std::vector<WeightedColour> sceneColours(const Scene& scene);

}  // namespace xelk::tools
