/*
 * Repeats a plane's outermost samples into the border around it. Each row is widened to the left
 * and right first; the top and bottom rows are then copied outwards at that full width, which
 * fills the corners too.
 */
#include "video/edge_extension.h"

#include <cstddef>
#include <cstring>

namespace xelk::video {

void extendEdges(uint8_t* plane, uint32_t stride, uint32_t width, uint32_t height,
                 uint32_t border) {
  for (uint32_t row = 0; row < height; ++row) {
    uint8_t* line = plane + size_t{row} * stride;
    std::memset(line - border, line[0], border);
    std::memset(line + width, line[width - 1], border);
  }
  const uint8_t* top = plane - border;
  const uint8_t* bottom = plane + size_t{height - 1} * stride - border;
  size_t span = width + 2 * size_t{border};
  for (uint32_t row = 1; row <= border; ++row) {
    std::memcpy(plane - border - size_t{row} * stride, top, span);
    std::memcpy(plane + size_t{height - 1 + row} * stride - border, bottom, span);
  }
}

}  // namespace xelk::video
