// The colours a loaded scene shows, for fitting a palette to a scene that comes without one:
// its objects' colours and their shades, the texels of its colour maps, the background, and all
// of them towards the fog colour when fog is on.
#pragma once

#include <vector>

#include "toolkit/palette_fitting.h"

struct Scene;

namespace xelk::tools {

// The maps must have been loaded in the RGB15 model, so their texels are colours.
std::vector<WeightedColour> sceneColours(const Scene& scene);

}  // namespace xelk::tools
