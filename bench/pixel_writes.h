// The pixels a frame of the workload actually writes, counted face by face: the face's bounding
// box (two pixels wider on every side, inside the view) is filled with a value no face writes,
// the face is drawn, and the pixels that changed are counted. Overlaps between faces of a layer
// count as often as they are written; the nominal count is one write per pixel and layer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/frame_workload.h"

namespace framebench {

// drawFace(n) draws the workload's n-th triangle, layer after layer, into `buffer`.
template <class Pixel, class DrawFace>
uint64_t countWrittenPixels(std::vector<Pixel>& buffer, const Workload& workload, Pixel unwritten,
                            DrawFace&& drawFace) {
  constexpr int32_t kMargin = 2;
  const int32_t width = int32_t(workload.width), height = int32_t(workload.height);
  uint64_t written = 0;
  size_t n = 0;
  for (const auto& layer : workload.layers) {
    for (const Triangle& t : layer) {
      float x0 = t.corner[0].x, x1 = x0, y0 = t.corner[0].y, y1 = y0;
      for (const Corner& c : t.corner) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y),
        y1 = std::max(y1, c.y);
      }
      const int32_t left = std::max(0, int32_t(std::floor(x0)) - kMargin);
      const int32_t right = std::min(width - 1, int32_t(std::ceil(x1)) + kMargin);
      const int32_t top = std::max(0, int32_t(std::floor(y0)) - kMargin);
      const int32_t bottom = std::min(height - 1, int32_t(std::ceil(y1)) + kMargin);
      for (int32_t y = top; y <= bottom; ++y) {
        std::fill(&buffer[size_t(y) * width + left], &buffer[size_t(y) * width + right] + 1,
                  unwritten);
      }
      drawFace(n++);
      for (int32_t y = top; y <= bottom; ++y) {
        written += uint64_t(std::count_if(&buffer[size_t(y) * width + left],
                                          &buffer[size_t(y) * width + right] + 1,
                                          [&](Pixel p) { return p != unwritten; }));
      }
    }
  }
  return written;
}

}  // namespace framebench
