#include "shading/light_spot.h"

#include <algorithm>

namespace {

// Clips one axis of the brush's square, `size` map texels from `start`, to the map's 0..255:
// returns how many texels remain, and moves `start` and the 16.16 brush position past what lay
// before texel 0.
int32_t clipAxis(int32_t& start, int32_t size, int32_t step, int32_t& brushPosition) {
  brushPosition = 0;
  if (start < 0) {
    size += start;
    brushPosition = -start * step;
    start = 0;
  }
  return std::min(size, 256 - start);
}

}  // namespace

void AddLightMap(int32_t u, int32_t v, const uint8_t* brush, int32_t brushWidth, int32_t size,
                 uint8_t* dest) {
  const int32_t step = (brushWidth * 65536) / size;  // 16.16 brush texels per map texel
  int32_t x0 = u - (size >> 1);
  int32_t y0 = v - (size >> 1);
  if (x0 > 255 || y0 > 255) return;

  int32_t brushX, brushY;
  const int32_t width = clipAxis(x0, size, step, brushX);
  const int32_t height = clipAxis(y0, size, step, brushY);
  if (height <= 0) return;

  for (int32_t row = 0; row < height; ++row, brushY += step) {
    const uint8_t* brushRow = brush + (brushY >> 16) * 256;
    uint8_t* destRow = dest + (y0 + row) * 256 + x0;
    int32_t x = brushX;
    for (int32_t col = 0; col < width; ++col, x += step) {
      destRow[col] = static_cast<uint8_t>(std::min(destRow[col] + brushRow[x >> 16], 255));
    }
  }
}
