// Tables for a palette that is one brightness ramp, written as arithmetic on pens: coherent like
// the tables a real palette gives, and easy to read in a picture.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/support/clut8_frame.h"

// The palette: one ramp from black through violet, teal and gold to white, so that a pen's
// number reads as its brightness and every table can be written as arithmetic on pens.
inline std::array<uint8_t, 3> rampColor(int pen) {
  constexpr std::array<std::array<int, 4>, 5> keys{{
      {0, 0, 0, 0}, {64, 60, 20, 130}, {128, 20, 150, 150}, {192, 220, 190, 40}, {255, 255, 255, 255}}};
  for (size_t k = 1; k < keys.size(); ++k) {
    if (pen > keys[k][0]) continue;
    const auto& a = keys[k - 1];
    const auto& b = keys[k];
    const int t = pen - a[0], span = b[0] - a[0];
    std::array<uint8_t, 3> rgb{};
    for (int c = 0; c < 3; ++c) rgb[c] = uint8_t(a[c + 1] + (b[c + 1] - a[c + 1]) * t / span);
    return rgb;
  }
  return {255, 255, 255};
}

inline uint8_t clampPen(int value) { return uint8_t(std::clamp(value, 0, 255)); }

// Tables in pen arithmetic: a checker texture with a diagonal band, a round highlight as the
// environment, bumps from a field of sine hills, shine as brightening, shade as scaling, mixing
// halfway for transparency, fog towards pen 150 from depth 40 to 400.
inline void paintRampTables(Clut8Frame& frame) {
  for (int r = 0; r < 257; ++r) {
    for (int c = 0; c < 256; ++c) {
      const bool check = ((r >> 5) ^ (c >> 5)) & 1;
      const bool band = std::abs(r - c) < 12;
      frame.texels()[(r & 255) * 256 + c] = band ? 240 : check ? 200 : 70;
    }
  }
  std::vector<int> height(65536);
  for (int r = 0; r < 256; ++r) {
    for (int c = 0; c < 256; ++c) {
      const float d = std::hypot(float(r - 128), float(c - 128));
      frame.env()[r * 256 + c] = clampPen(int(255.0f - d * 2.2f));
      height[r * 256 + c] = int(128 + 100 * std::sin(r / 6.0) * std::sin(c / 6.0));
    }
  }
  for (int i = 0; i < 65536; ++i) {
    const int l = height[(i + 65535) & 65535], rt = height[(i + 1) & 65535];
    const int u = height[(i + 65536 - 256) & 65535], dn = height[(i + 256) & 65535];
    frame.bump()[i] = uint16_t(((l - rt) >> 1) + ((u - dn) >> 1) * 256);
  }
  for (int h = 0; h < 256; ++h) {
    for (int l = 0; l < 256; ++l) {
      const int i = h * 256 + l;
      frame.shine()[i] = clampPen(l + h - 128);
      frame.shade()[i] = uint8_t(h * l / 255);
      frame.trans()[i] = uint8_t((h + l) / 2);
      frame.fog()[i] = uint8_t(h + (150 - h) * l / 255);
    }
  }
  for (int d = 0; d < int(frame.fogLevels().size()); ++d) {
    frame.fogLevels()[d] = clampPen((d - 40) * 255 / 360);
  }
  frame.owner().ColorPen = 180;
  frame.owner().PrsShift = 3;
}

