// The grid pictures drawn as a pass in bands draws them: the faces kept as screen faces, then
// each band drawn on its own over the background, where it must paint its own rows and nothing
// else; the bands' rows together make the picture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pipeline/screen_faces.h"

template <class Pixel>
void drawBandsApart(const ScreenFaceList& faces, std::vector<Pixel>& pixels, size_t width) {
  const std::vector<Pixel> background = pixels;
  std::vector<Pixel> joined = background;
  const size_t height = pixels.size() / width;
  for (uint32_t band = 0; band < faces.bands(); ++band) {
    pixels = background;
    faces.drawBand(band);
    const BandRows rows = faces.rowsOf(band);
    for (size_t y = 0; y < height; ++y) {
      const auto row = pixels.begin() + static_cast<ptrdiff_t>(y * width);
      const auto painted = row + static_cast<ptrdiff_t>(width);
      if (rows.contains(static_cast<int32_t>(y))) {
        std::copy(row, painted, joined.begin() + static_cast<ptrdiff_t>(y * width));
      } else {
        ASSERT_TRUE(
            std::equal(row, painted, background.begin() + static_cast<ptrdiff_t>(y * width)))
            << "band " << band << " painted row " << y;
      }
    }
  }
  pixels = joined;
}
