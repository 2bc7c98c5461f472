// A power-of-two map in the texel format of a colour model, painted by a function of the
// texel's row and column that gives both forms of the texel: the CLUT8 pen and the RGB15 pixel.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/rgb15_frame.h"
#include "xelk/color_model.h"
#include "xelk/map.h"

struct ModelMap {
  Map map{};
  std::vector<uint8_t> pens;
  std::vector<uint16_t> pixels;

  // texelOf(row, col) returns {pen, pixel}.
  template <class TexelOf>
  ModelMap(uint32_t widthShift, uint32_t heightShift, uint32_t model, TexelOf texelOf) {
    shapeMap(map, widthShift, heightShift);
    map.PixelSize = model == XELK_CLUT8 ? 1 : 2;
    for (uint32_t row = 0; row < map.Height; ++row) {
      for (uint32_t col = 0; col < map.Width; ++col) {
        const std::pair<uint8_t, uint16_t> texel = texelOf(row, col);
        pens.push_back(texel.first);
        pixels.push_back(texel.second);
      }
    }
    map.Pixels = model == XELK_CLUT8 ? static_cast<void*>(pens.data()) : pixels.data();
  }

  uint32_t texel(uint32_t row, uint32_t col) const {
    const size_t i = size_t{row} * map.Width + col;
    return map.PixelSize == 1 ? pens[i] : pixels[i];
  }
};
