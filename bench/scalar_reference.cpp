/*
 * Rasterises one triangle row by row. The corners are sorted by height, which splits the triangle
 * at the middle corner into an upper and a lower part that share one long edge. Edges advance in
 * 16.16 fixed point from row to row, while texture position and light are worked out afresh at the
 * left end of a row and then stepped along it. The effect selects the inner loop that writes the
 * pixels.
 */
#include "bench/scalar_reference.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace framebench {

namespace {

int32_t toFixed(float value) { return int32_t(value * 65536.0f); }

int32_t ceilFixed(int32_t x) { return (x + 0xFFFF) >> 16; }

struct Gradient {
  float dx, dy;
};

}  // namespace

void drawScalarTriangle(const ScalarTarget& target, ScalarEffect effect,
                        const ScalarCorner* corners, uint8_t pen) {
  ScalarCorner a = corners[0], b = corners[1], c = corners[2];
  if (b.y < a.y) std::swap(a, b);
  if (c.y < b.y) std::swap(b, c);
  if (b.y < a.y) std::swap(a, b);
  const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  // Corners on one line cover no pixels and would make the gradients divide by zero. Past this
  // point c.y also differs from a.y, which the long edge's slope needs.
  if (area == 0.0f) return;
  const auto gradient = [&](float va, float vb, float vc) {
    return Gradient{((vb - va) * (c.y - a.y) - (vc - va) * (b.y - a.y)) / area,
                    ((vc - va) * (b.x - a.x) - (vb - va) * (c.x - a.x)) / area};
  };
  const Gradient gu = gradient(a.col, b.col, c.col);
  const Gradient gv = gradient(a.row, b.row, c.row);
  const Gradient gl = gradient(a.light, b.light, c.light);
  const int32_t du = toFixed(gu.dx), dv = toFixed(gv.dx), dl = toFixed(gl.dx);

  // Rows run from the rounded-up top to just before the rounded-up bottom, so triangles meeting at
  // a horizontal edge do not both draw its row. From 2.3 to 5.0 the rows are 3 and 4.
  const int32_t top = int32_t(std::ceil(a.y)), middle = int32_t(std::ceil(b.y));
  const int32_t bottom = int32_t(std::ceil(c.y));
  const float longSlope = (c.x - a.x) / (c.y - a.y);
  int32_t longX = toFixed(a.x + (float(top) - a.y) * longSlope);
  const int32_t longStep = toFixed(longSlope);
  // For a (0, 0), b (10, 5), c (0, 10) the area is 10 × 10 - 0 = 100: the middle corner lies to
  // the right, so the long edge is on the left.
  const bool longIsLeft = area > 0.0f;

  for (int part = 0; part < 2; ++part) {
    const ScalarCorner& from = part == 0 ? a : b;
    const ScalarCorner& to = part == 0 ? b : c;
    const int32_t first = part == 0 ? top : middle, last = part == 0 ? middle : bottom;
    // A flat part has no rows and its slope would divide by zero. The long edge can skip it
    // without losing its place.
    if (to.y == from.y) continue;
    const float slope = (to.x - from.x) / (to.y - from.y);
    int32_t shortX = toFixed(from.x + (float(first) - from.y) * slope);
    const int32_t shortStep = toFixed(slope);
    // The edges step in the loop header, so rows skipped by the continue below still move them on.
    for (int32_t y = first; y < last; ++y, longX += longStep, shortX += shortStep) {
      const int32_t left = std::max(0, ceilFixed(longIsLeft ? longX : shortX));
      const int32_t end = std::min(target.width, ceilFixed(longIsLeft ? shortX : longX));
      if (y < 0 || y >= target.height || left >= end) continue;
      uint8_t* row = target.pixels + y * target.width;
      // Measured from corner a to the clipped left pixel, so clipping needs no extra steps and
      // rounding does not build up from row to row.
      const float px = float(left) - a.x, py = float(y) - a.y;
      int32_t u = toFixed(a.col + px * gu.dx + py * gu.dy);
      int32_t v = toFixed(a.row + px * gv.dx + py * gv.dy);
      int32_t l = toFixed(a.light + px * gl.dx + py * gl.dy);
      switch (effect) {
        case ScalarEffect::Flat:
          for (int32_t x = left; x < end; ++x) row[x] = pen;
          break;
        case ScalarEffect::Gouraud:
          for (int32_t x = left; x < end; ++x, l += dl) {
            // The clamp keeps a light that rounding has pushed out of range from spilling into the
            // pen's byte of the index.
            row[x] = target.shade[pen << 8 | std::clamp(l >> 16, 0, 255)];
          }
          break;
        case ScalarEffect::Textured:
          for (int32_t x = left; x < end; ++x, u += du, v += dv) {
            // The masks wrap the texture at 256 both ways. Row 3.5 and column 10.25 give 0x300 |
            // 10, entry 778.
            row[x] = target.texture[(v >> 8 & 0xFF00) | (u >> 16 & 0xFF)];
          }
          break;
        case ScalarEffect::TexturedGouraud:
          for (int32_t x = left; x < end; ++x, u += du, v += dv, l += dl) {
            const uint8_t texel = target.texture[(v >> 8 & 0xFF00) | (u >> 16 & 0xFF)];
            row[x] = target.shade[texel << 8 | std::clamp(l >> 16, 0, 255)];
          }
          break;
        case ScalarEffect::Transparent:
          // Reads the pixel already there, so the result depends on the order in which triangles
          // are drawn.
          for (int32_t x = left; x < end; ++x) row[x] = target.blend[pen << 8 | row[x]];
          break;
      }
    }
  }
}

}  // namespace framebench
