/*
 * Draws one triangle into XELK_Chunky16 pixel by pixel, choosing each stage at run time from flags
 * that memberOf reads out of the effect bits and the variant name. The face function checks the
 * maps, sorts the corners by height, and sets up edges and attributes in 16.16, with perspective
 * terms in floats. Each row then becomes a span walked from its end on the long edge, the one
 * joining the top and bottom corners. A pixel passes through sampling or plain colour, light,
 * transparency and fog in that order, and the blend reads what the buffer held before.
 */
#include "tests/raster/rgb15/rgb15_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/face_raster.h"
#include "xelk/map.h"

namespace {

// Float to 16.16, to the nearest 65,536th (halfway to even), saturating.
int32_t fixedNearest(float value) {
  const double scaled = double(value * 65536.0f);
  // The negated test also catches NaN, which ends up at the minimum. The upper bound is
  // 2147483647.5 because that value would round to 2^31, one past the largest int32_t.
  if (!(scaled > -2147483648.5)) return std::numeric_limits<int32_t>::min();
  if (scaled >= 2147483647.5) return std::numeric_limits<int32_t>::max();
  return int32_t(std::nearbyint(scaled));
}

// Drops the fraction towards zero. NaN and values too low give the minimum, values too high the
// maximum, since converting them directly would be undefined.
int32_t truncated(float value) {
  if (!(double(value) > -2147483649.0)) return std::numeric_limits<int32_t>::min();
  if (double(value) >= 2147483648.0) return std::numeric_limits<int32_t>::max();
  return int32_t(value);
}

// 32-bit two's complement arithmetic, as the members keep their 16.16 values.
int32_t add(int32_t a, int64_t b) { return int32_t(uint32_t(a) + uint32_t(uint64_t(b))); }

// Places the channels at bits 20, 10 and 0 with five free bits above each, so one multiplication
// by a weight up to 31 scales all three: 31 * 31 = 961 still fits in ten bits.
uint32_t channelsSpread(uint32_t p) { return (p >> 10 & 31) << 20 | (p >> 5 & 31) << 10 | (p & 31); }
uint32_t pixelOfSpread(uint32_t m) { return (m >> 20 & 31) << 10 | (m >> 10 & 31) << 5 | (m & 31); }
// The source s moved towards the target t by w/32, in spread form.
uint32_t moved(uint32_t s, uint32_t t, uint32_t w) {
  // A falling channel makes b - a wrap, and the final mask discards the excess. Blue 20 moved to
  // 10 with w 16 gives (2^32 - 160) / 32 = 2^27 - 5, and adding 20 leaves 15 in the low five bits.
  const uint32_t a = channelsSpread(s), b = channelsSpread(t);
  return pixelOfSpread(a + uint32_t((b - a) * w) / 32);
}
// Keeps the top five bits of each colour byte, so 0xFF5028 becomes 31, 10, 5. The highest byte is
// ignored here; it serves as the constant blend weight.
uint32_t pixelOf(uint32_t colour) {
  return (colour >> 16 & 0xFF) >> 3 << 10 | (colour >> 8 & 0xFF) >> 3 << 5 | (colour & 0xFF) >> 3;
}
int32_t byteOf(int32_t value) { return std::min(255, std::max(0, value >> 16)); }

bool powerOfTwoMap(const Map* m) {
  // A height of zero would pass the power-of-two test below, so it is refused here. A WidthShift
  // above 16 would make the later shift by 16 - WidthShift negative.
  if (m == nullptr || m->Pixels == nullptr || m->WidthShift > 16 || m->Height == 0) return false;
  return m->Width == 1u << m->WidthShift && m->WidthMask == m->Width - 1 &&
         (m->Height & (m->Height - 1)) == 0 && m->HeightMask == m->Height - 1;
}

struct Member {
  bool trn, txt, env, gur, fog, prs;
  bool bilinear, mip;
  bool constWeight, alphaWeight;
};

Member memberOf(uint32_t effects, std::string_view variant) {
  Member m{};
  m.trn = effects & XELK_RTTrn;
  m.txt = effects & XELK_RTTxt;
  m.env = effects & XELK_RTEnv;
  m.gur = effects & XELK_RTGur;
  m.fog = effects & XELK_RTFog;
  // Perspective counts only together with a texture, because only the texture coordinates are
  // divided by depth.
  m.prs = (effects & XELK_RTPrs) && m.txt;
  m.bilinear = variant == "_4TPP" || variant == "_M4TPP";
  m.mip = variant == "_M1TPP" || variant == "_M4TPP";
  m.constWeight = m.trn && variant == "_const";
  m.alphaWeight = m.trn && !m.constWeight;
  return m;
}

// A map read at a level: the level's texels and its row and column arithmetic.
struct Level {
  const uint16_t* texels;
  uint32_t l;
  uint32_t rows, columns;  // of the level
  const Map* map;

  // The coordinate u selects the row and v the column. The arithmetic shift followed by the mask
  // wraps negative positions, so a u just below zero lands on the level's last row.
  uint32_t indexAt(int32_t u, int32_t v) const {
    const uint32_t row = uint32_t(u >> (16 + l)) & (map->HeightMask >> l);
    const uint32_t column = uint32_t(v >> (16 + l)) & (map->WidthMask >> l);
    return row * columns + column;
  }
  // The texel after one in memory; after the level's last, row 0's first (the extra row's).
  uint32_t after(uint32_t index) const {
    return index + 1 < rows * columns ? texels[index + 1] : texels[0];
  }
  uint32_t nearest(int32_t u, int32_t v) const { return texels[indexAt(u, v)]; }
  uint32_t bilinear(int32_t u, int32_t v) const {
    // Only the row neighbour wraps through indexAt. The column neighbour is the next texel in
    // memory, so at the end of a row it is the first texel of the following row.
    const uint32_t i0 = indexAt(u, v);
    const uint32_t i1 = indexAt(add(u, int64_t{1} << (16 + l)), v);
    const uint32_t t00 = texels[i0], t01 = after(i0), t10 = texels[i1], t11 = after(i1);
    // The weights are the top five fraction bits at this level: a u of 2.75 at level 0 gives 24 of
    // 32.
    const uint32_t wu = uint32_t(u >> (11 + l)) & 31, wv = uint32_t(v >> (11 + l)) & 31;
    // The mask clears the bits between the channels, which would otherwise leak into the second
    // blend across the columns.
    const uint32_t a = (channelsSpread(t00) + ((channelsSpread(t10) - channelsSpread(t00)) * wu >> 5)) & 0x01F07C1F;
    const uint32_t b = (channelsSpread(t01) + ((channelsSpread(t11) - channelsSpread(t01)) * wu >> 5)) & 0x01F07C1F;
    return pixelOfSpread(a + ((b - a) * wv >> 5));
  }
};

Level levelOf(const Map& map, uint32_t l) {
  const void* texels = map.MipTable != nullptr ? map.MipTable[l] : map.Pixels;
  return {static_cast<const uint16_t*>(texels), l, map.Height >> l, map.Width >> l, &map};
}

// The mip level for per-pixel changes du and dv of the coordinates.
uint32_t mipLevelFor(const Map& map, int32_t du, int32_t dv) {
  if (map.MipTable == nullptr) return 0;
  // The sum is taken in 64 bits so that the most negative change still has a magnitude. m is half
  // the sum in texels, rounded up, and the level is its base-two logarithm rounded down: changes
  // of 5.0 and 3.0 give m = 4 and level 2.
  const uint64_t s = uint64_t(std::llabs(int64_t{du})) + uint64_t(std::llabs(int64_t{dv}));
  const uint64_t m = (s + 0x1FFFF) >> 17;
  uint32_t level = 0;
  // The test on 64 comes first because shifting a 64-bit value by 64 or more is undefined.
  if (map.MipLevels < 64 && (m >> map.MipLevels) != 0) {
    level = map.MipLevels;
  } else {
    for (uint64_t rest = m >> 1; rest != 0; rest >>= 1) ++level;
  }
  // A level beyond the shorter side's shift would have no rows or no columns.
  return std::min({level, map.WidthShift, map.HeightShift});
}

enum Attribute { kU, kV, kEu, kEv, kR, kG, kB, kFogLevel, kAttributes };

}  // namespace

void rgb15ReferenceFace(uint32_t effects, std::string_view variant, const Face& face) {
  const Member m = memberOf(effects, variant);
  const auto& owner = *static_cast<const ObjectEntity*>(face.Owner);
  const Map* texMap = m.txt ? owner.TxtMap : m.env ? owner.EnvMap : nullptr;
  if (m.txt || m.env) {
    // Texels are read as uint16_t, hence the pixel size of 2. A map that fails leaves the buffer
    // untouched.
    if (!powerOfTwoMap(texMap) || texMap->PixelSize != 2) return;
    if (m.mip && texMap->MipTable != nullptr) {
      // This is the same cap that mipLevelFor applies, so each level it can pick has been checked
      // for null.
      const uint32_t last = std::min({texMap->MipLevels, texMap->WidthShift, texMap->HeightShift});
      for (uint32_t l = 0; l <= last; ++l) {
        if (texMap->MipTable[l] == nullptr) return;
      }
    }
  }
  const Map* trnMap = owner.TrnMap;
  if (m.alphaWeight && (!powerOfTwoMap(trnMap) || trnMap->Alpha8 == nullptr)) return;

  // Top, middle and bottom corner: swap the first two if the first is lower; then if the second
  // is lower than the third swap those, and the first two again if needed.
  const Vertex* a = face.Vert[0];
  const Vertex* b = face.Vert[1];
  const Vertex* c = face.Vert[2];
  // The strict comparisons leave corners of equal height in their given order.
  if (a->ScreenY > b->ScreenY) std::swap(a, b);
  if (b->ScreenY > c->ScreenY) {
    std::swap(b, c);
    if (a->ScreenY > b->ScreenY) std::swap(a, b);
  }
  const float x0 = a->ScreenX, y0 = a->ScreenY, x1 = b->ScreenX, y1 = b->ScreenY;
  const float x2 = c->ScreenX, y2 = c->ScreenY;
  if (y2 <= y0) return;
  // d is twice the signed area and divides the gradients. Corners on one line give zero, which
  // stops only members that need attributes; a plain colour face goes on.
  const float d = (x0 - x2) * (y1 - y2) - (x1 - x2) * (y0 - y2);
  const bool attributes = m.txt || m.env || m.gur || m.fog || m.alphaWeight;
  if (attributes && d == 0.0f) return;

  const float s02 = (x2 - x0) / (y2 - y0);
  // With a flat top no row reads the upper edge, because top equals middle. The large slope only
  // makes longRight put the short edge on the side where b lies.
  const float s01 = y1 != y0 ? (x1 - x0) / (y1 - y0) : (x1 >= x0 ? 32767.0f : -32767.0f);
  const float s12 = y2 != y1 ? (x2 - x1) / (y2 - y1) : 0.0f;
  // The distance from a corner down to the first whole row: y0 = 3.25 starts at row 4, so p0 is
  // 0.75 and the edge is advanced by that much.
  const float p0 = std::ceil(y0) - y0, p1 = std::ceil(y1) - y1;
  const int32_t longStart = fixedNearest(x0 + p0 * s02), longStep = fixedNearest(s02);
  const int32_t upperStart = fixedNearest(x0 + p0 * s01), upperStep = fixedNearest(s01);
  const int32_t lowerStart = fixedNearest(x1 + p1 * s12), lowerStep = fixedNearest(s12);
  const bool longRight = s02 >= s01;

  // Corner values of the attributes and their 16.16 start, row step and pixel gradient.
  const uint32_t colour = owner.Color;
  const auto fogLevel = [](float z) {
    if (z <= XELK_MinFogDistance) return XELK_MinFogLevel;
    if (z >= XELK_MaxFogDistance) return XELK_MaxFogLevel;
    return XELK_MinFogLevel + (z - XELK_MinFogDistance) /
                                  (XELK_MaxFogDistance - XELK_MinFogDistance) *
                                  (XELK_MaxFogLevel - XELK_MinFogLevel);
  };
  // With a texture the light stays as it is and scales the texel later. Without one it is
  // multiplied by the owner's colour here, so light 255 on colour 128 gives 127.
  const auto value = [&](const Vertex* v, int attribute) -> float {
    const auto lit = [&](int shift) {
      const uint32_t light = uint32_t(v->Light) >> shift & 0xFF;
      return m.txt ? float(light) : float(light * (colour >> shift & 0xFF) >> 8);
    };
    switch (attribute) {
      case kU: return v->TexRow;
      case kV: return v->TexCol;
      case kEu: return v->EnvRow;
      case kEv: return v->EnvCol;
      case kR: return lit(16);
      case kG: return lit(8);
      case kB: return lit(0);
      default: return fogLevel(v->CamPos[2]);
    }
  };
  int32_t start[kAttributes]{}, rowStep[kAttributes]{}, gradient[kAttributes]{};
  if (attributes) {
    for (int at = 0; at < kAttributes; ++at) {
      const float a0 = value(a, at), a1 = value(b, at), a2 = value(c, at);
      // down follows the long edge from row to row, while gradient is the change per pixel along a
      // row, from the plane through the three corner values.
      const float down = (a2 - a0) / (y2 - y0);
      start[at] = fixedNearest(a0 + p0 * down);
      rowStep[at] = fixedNearest(down);
      gradient[at] = fixedNearest(((a0 - a2) * (y1 - y2) - (a1 - a2) * (y0 - y2)) / d);
    }
  }

  // Perspective: 1/z and the texture coordinates over z, in floats.
  const auto perspective = [&](const Vertex* v, int which) {
    // 1/z and the coordinates over z change linearly across the screen, as the coordinates
    // themselves do not. The factor 65536 makes the later division yield 16.16 values.
    const float q = 1.0f / v->CamPos[2];
    return which == 0 ? q : which == 1 ? v->TexRow * q * 65536.0f : v->TexCol * q * 65536.0f;
  };
  float prsRow[3]{}, prsDown[3]{}, prsAcross[3]{};
  if (m.prs) {
    for (int w = 0; w < 3; ++w) {
      const float a0 = perspective(a, w), a1 = perspective(b, w), a2 = perspective(c, w);
      prsDown[w] = (a2 - a0) / (y2 - y0);
      prsRow[w] = a0 + p0 * prsDown[w];
      prsAcross[w] = ((a0 - a2) * (y1 - y2) - (a1 - a2) * (y0 - y2)) / d;
    }
  }
  const uint32_t n = std::min(owner.PrsShift, 16u);

  uint16_t* const buffer = XELK_Chunky16;
  const int32_t width = XELK_ChunkyWidth;
  const int32_t top = int32_t(std::ceil(y0)), middle = int32_t(std::ceil(y1));
  const int32_t bottom = int32_t(std::floor(y2));
  // The perspective row values are advanced in the loop's step expression so that they also move
  // on when an empty span takes the continue.
  for (int32_t y = top; y <= bottom; ++y, [&] {
         for (int w = 0; w < 3; ++w) prsRow[w] += prsDown[w];
       }()) {
    const int32_t k = y - top;
    // The product is taken in 64 bits and wrapped to 32, which equals adding the step k times with
    // wrap-around.
    const int32_t longX = add(longStart, int64_t{longStep} * k);
    const int32_t shortX = y < middle ? add(upperStart, int64_t{upperStep} * k)
                                      : add(lowerStart, int64_t{lowerStep} * (y - middle));
    const int32_t leftX = longRight ? shortX : longX, rightX = longRight ? longX : shortX;
    // Left rounds up and right rounds down: edges at 2.25 and 5.75 paint pixels 3, 4 and 5. An
    // edge exactly on a pixel includes it.
    const int32_t left = add(leftX, 65535) >> 16, right = rightX >> 16;
    if (right < left) continue;
    const int32_t xp = longRight ? right : left;
    // The signed distance from the long edge to the first pixel, in 256ths: a right-hand long edge
    // at 5.75 starts at pixel 5 and gives 1280 - 1472 = -192.
    const int64_t prestep256 = int64_t{xp} * 256 - (longX >> 8);
    const int32_t direction = longRight ? -1 : 1;

    // Every pixel of the span, counted from the long-edge end.
    const int32_t count = right - left + 1;
    int32_t pixelU[2] = {0, 0};  // perspective coordinates at the current pixel
    int32_t increments[2] = {0, 0};
    float prs[3] = {0, 0, 0};
    if (m.prs) {
      const float dx = float(int32_t(uint32_t(xp) * 65536u - uint32_t(longX))) / 65536.0f;
      for (int w = 0; w < 3; ++w) prs[w] = prsRow[w] + dx * prsAcross[w];
      const float z = 1.0f / prs[0];
      pixelU[0] = truncated(prs[1] * z);
      pixelU[1] = truncated(prs[2] * z);
    }
    Level level = texMap != nullptr ? levelOf(*texMap, 0) : Level{};
    // Without perspective the gradients are constant, so one level serves the whole face; with it,
    // the level is chosen again for each sub-span.
    if (texMap != nullptr && m.mip && !m.prs) {
      level = levelOf(*texMap, mipLevelFor(*texMap, gradient[kU], gradient[kV]));
    }
    for (int32_t i = 0; i < count; ++i) {
      if (m.prs && i % (1 << n) == 0) {
        // A new sub-span: the exact coordinates at its far end give its increments.
        const float subSpan = float(1u << n);
        for (int w = 0; w < 3; ++w) {
          // A whole sub-span is stepped even when fewer pixels remain, so the last increments may
          // come from a point beyond the span.
          prs[w] += longRight ? -(prsAcross[w] * subSpan) : prsAcross[w] * subSpan;
        }
        const float z = 1.0f / prs[0];
        // The shift rounds down, and the difference starts from the stepped coordinate, so the
        // shortfall carries over: with n = 3 a difference of 100 steps 12 a pixel, reaches 96, and
        // the next sub-span makes up the 4.
        increments[0] = int32_t(uint32_t(truncated(prs[1] * z)) - uint32_t(pixelU[0])) >> n;
        increments[1] = int32_t(uint32_t(truncated(prs[2] * z)) - uint32_t(pixelU[1])) >> n;
        if (m.mip) level = levelOf(*texMap, mipLevelFor(*texMap, increments[0], increments[1]));
      }
      int32_t at[kAttributes];
      for (int attribute = 0; attribute < kAttributes; ++attribute) {
        const int32_t onLong = add(start[attribute], int64_t{rowStep[attribute]} * k);
        at[attribute] = add(add(onLong, (prestep256 * gradient[attribute]) >> 8),
                            int64_t{direction} * gradient[attribute] * i);
      }
      if (m.prs) {
        // These replace the linear coordinates for both the texture and the alpha lookup.
        at[kU] = pixelU[0];
        at[kV] = pixelU[1];
      }
      uint16_t& target = buffer[int64_t{y} * width + (xp + direction * i)];

      uint32_t pixel;
      if (m.txt || m.env) {
        const int32_t u = m.txt ? at[kU] : at[kEu], v = m.txt ? at[kV] : at[kEv];
        if (m.bilinear) {
          pixel = level.bilinear(u, v);
        } else if (m.mip) {
          pixel = level.nearest(u, v);
        } else {
          const Map& map = *texMap;
          // Shifting by 16 - WidthShift leaves the row already multiplied by the width, and the
          // mask removes the fraction: for width 64, u = 3.5 gives 224, masked to 192 = 3 * 64.
          const uint32_t index = (uint32_t(u >> (16 - map.WidthShift)) & (map.HeightMask << map.WidthShift)) +
                                 (uint32_t(v >> 16) & map.WidthMask);
          pixel = static_cast<const uint16_t*>(map.Pixels)[index];
        }
      } else if (m.gur) {
        pixel = uint32_t(byteOf(at[kR]) >> 3) << 10 | uint32_t(byteOf(at[kG]) >> 3) << 5 |
                uint32_t(byteOf(at[kB]) >> 3);
      } else {
        pixel = pixelOf(colour);
      }
      if (m.gur && m.txt) {
        const uint32_t lr = uint32_t(byteOf(at[kR])), lg = uint32_t(byteOf(at[kG])),
                       lb = uint32_t(byteOf(at[kB]));
        // Each channel is scaled by light / 256 in its own place, and the masks drop the fractions
        // before they reach a lower channel. Full light of 255 turns 31 into 30.
        pixel = ((((pixel & 0x7C00) * lr) & 0x7C0000) + (((pixel & 0x3E0) * lg) & 0x3E000) +
                 (((pixel & 0x1F) * lb) & 0x1F00)) >> 8;
      }
      if (m.trn) {
        uint32_t w = (colour >> 24) >> 3;
        if (m.alphaWeight) {
          const uint32_t index = (uint32_t(at[kU] >> (16 - trnMap->WidthShift)) &
                                  (trnMap->HeightMask << trnMap->WidthShift)) +
                                 (uint32_t(at[kV] >> 16) & trnMap->WidthMask);
          w = trnMap->Alpha8[index] >> 3;
        }
        // The blend starts from the background and moves towards the new pixel. A weight is at
        // most 31 of 32, so even the highest does not replace the background outright.
        pixel = moved(target, pixel, w);
      }
      // Fog comes after the blend, so the background showing through is fogged as well.
      if (m.fog) pixel = moved(pixel, pixelOf(XELK_FogColor), uint32_t(byteOf(at[kFogLevel])) >> 3);
      target = uint16_t(pixel);

      if (m.prs) {
        pixelU[0] = add(pixelU[0], increments[0]);
        pixelU[1] = add(pixelU[1], increments[1]);
      }
    }
  }
}
