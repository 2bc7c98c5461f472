#include "shading/light_spot.h"

#include <algorithm>

void AddLightMap(int32_t u, int32_t v, const uint8_t* brush, int32_t brushWidth, int32_t size,
                 uint8_t* dest) {
  const int32_t step = (brushWidth * 65536) / size;  // 16.16 brush texels per map texel
  int32_t x0 = u - (size >> 1);
  int32_t y0 = v - (size >> 1);
  if (x0 > 255 || y0 > 255) return;

  int32_t width = size;
  int32_t brushX = 0;
  if (x0 < 0) {
    width += x0;
    brushX = -x0 * step;
    x0 = 0;
  }
  if (x0 + width > 256) width = 256 - x0;

  int32_t height = size;
  int32_t brushY = 0;
  if (y0 < 0) {
    height += y0;
    brushY = -y0 * step;
    y0 = 0;
  }
  if (y0 + height > 256) height = 256 - y0;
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
