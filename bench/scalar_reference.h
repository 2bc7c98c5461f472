// A plain scalar scanline rasterizer for 8-bit views, the yardstick our CLUT8 members are
// measured against: corners sorted by y, edges stepped row by row in 16.16, every row's span
// from the first pixel centre at or right of the left edge to the last one left of the right
// edge, attributes from the plane through the corners evaluated at the span's first pixel and
// then stepped in 16.16, and one loop per effect written as simply as it reads. It is compiled
// on its own at -O2, with nothing but what the compiler makes of plain code.
#pragma once

#include <cstdint>

namespace framebench {

enum class ScalarEffect { Flat, Gouraud, Textured, TexturedGouraud, Transparent };

struct ScalarCorner {
  float x, y;      // pixels
  float row, col;  // texels of the 256 × 256 texture
  float light;     // intensity 0 .. 255
};

struct ScalarTarget {
  uint8_t* pixels;
  int32_t width, height;
  const uint8_t* texture;  // 256 × 256 pens, row after row
  const uint8_t* shade;    // pen × 256 + intensity
  const uint8_t* blend;    // pen × 256 + buffer pen
};

void drawScalarTriangle(const ScalarTarget& target, ScalarEffect effect,
                        const ScalarCorner* corners, uint8_t pen);

}  // namespace framebench
