// Fills the border around a plane by repeating its outermost samples, as unrestricted motion
// vectors see the picture outside its edges.
#pragma once

#include <cstdint>

namespace xelk::video {

// `plane` is the top-left visible sample of a width x height plane with `border` samples of
// room on every side.
void extendEdges(uint8_t* plane, uint32_t stride, uint32_t width, uint32_t height,
                 uint32_t border);

}  // namespace xelk::video
