// SPDX-License-Identifier: GPL-2.0-or-later
// Fills the border around a plane by repeating its outermost samples, as unrestricted motion
// vectors see the picture outside its edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace xelk::video {

// `plane` is the top-left visible sample of a width x height plane with `Border` samples of
// room on every side. The border is a constant so that each row's fills are a few stores.
template <uint32_t Border>
void extendEdges(uint8_t* plane, uint32_t stride, uint32_t width, uint32_t height) {
  for (uint32_t row = 0; row < height; ++row) {
    uint8_t* line = plane + size_t{row} * stride;
    std::memset(line - Border, line[0], Border);
    std::memset(line + width, line[width - 1], Border);
  }
  const uint8_t* top = plane - Border;
  const uint8_t* bottom = plane + size_t{height - 1} * stride - Border;
  size_t span = width + 2 * size_t{Border};
  for (uint32_t row = 1; row <= Border; ++row) {
    std::memcpy(plane - Border - size_t{row} * stride, top, span);
    std::memcpy(plane + size_t{height - 1 + row} * stride - Border, bottom, span);
  }
}

}  // namespace xelk::video
