// The per-pixel stages of the RGB15 members: a colour source (the surface colour, the lit
// colour, a texel or an environment texel, sampled as the member says), then texel × light,
// transparency and fog, each a few 5-bit multiplies in spread form. Which stages run is decided
// at compile time; the code for a pixel holds only its member's own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numeric/fixed_point.h"
#include "raster/core/interpolants.h"
#include "raster/rgb15/rgb15_member_traits.h"
#include "raster/rgb15/rgb15_packed_values.h"
#include "raster/rgb15/rgb15_pixels.h"
#include "raster/rgb15/rgb15_sampling.h"
#include "raster/simd/vector_spans.h"

namespace rgb15 {

// What one face reads, gathered once per face; a member reads only what its stages need.
struct Rgb15Surface {
  uint16_t colour = 0;  // Color as a pixel
  uint32_t weight = 0;  // Color's top byte >> 3
  uint32_t fog = 0;     // XELK_FogColor as a pixel, spread
  TexelLevel texels{};  // the texture or environment map, at the level being drawn
  AlphaPlane alpha{};   // the transparency map's alpha plane
};

// The pixel of one position; `under` is the pixel already in the buffer.
template <class M>
inline uint16_t shadePixel(const Rgb15Surface& s, const InterpolantValues<M>& v, uint32_t under) {
  uint32_t pixel;
  if constexpr (M::kTxt) {
    pixel = s.texels.template sample<M::kBilinear, !M::kMip>(v[kTexRow], v[kTexCol]);
  } else if constexpr (M::kEnv) {
    pixel = s.texels.template sample<M::kBilinear, true>(v[kEnvRow], v[kEnvCol]);
  } else if constexpr (M::kLitColour) {
    pixel = (byteOf(v[kRed]) >> 3) << 10 | (byteOf(v[kGreen]) >> 3) << 5 | byteOf(v[kBlue]) >> 3;
  } else {
    pixel = s.colour;
  }
  if constexpr (M::kLitTexel) {
    pixel = litTexel(pixel, byteOf(v[kRed]), byteOf(v[kGreen]), byteOf(v[kBlue]));
  }
  if constexpr (M::kWeight == Weight::Const) {
    pixel = blend(under, pixel, s.weight);
  } else if constexpr (M::kWeight == Weight::Alpha) {
    pixel = blend(under, pixel, s.alpha.weight(v[kTexRow], v[kTexCol]));
  }
  if constexpr (M::kFog) pixel = unspread(blendSpread(spread(pixel), s.fog, byteOf(v[kFogLevel]) >> 3));
  return static_cast<uint16_t>(pixel);
}

// count pixels of one value from p on, four at a time.
inline void fillPixels(uint16_t* p, int32_t count, uint16_t pixel) {
  const uint64_t four = pixel * uint64_t{0x0001000100010001};
  for (; count >= 4; count -= 4, p += 4) std::memcpy(p, &four, sizeof four);
  for (; count > 0; --count) *p++ = pixel;
}

// A run of a member in lanes of L: count pixels from the leftmost one on, with the member's
// interpolants (16.16, as OwnValues) at that pixel and their steps to the right. Defined in
// rgb15_vector_stages.h for every member; on the scalar path each member paints with paintRun's
// own loop.
template <class L, class M>
struct Rgb15VectorSpan {
  static void paint(const Rgb15Surface& s, uint16_t* leftmost, int32_t count, const int32_t* values,
                    const int32_t* steps);
};

// The lanes read whole 32-bit words around a texel or alpha byte: a level of one texel, or an
// alpha plane under four bytes, stays in the scalar loop.
template <class M>
inline bool lanesCanRead(const Rgb15Surface& s) {
  if constexpr (M::kTxt || M::kEnv) {
    if (s.texels.last == 0) return false;
  }
  if constexpr (M::kWeight == Weight::Alpha) {
    if (s.alpha.index.rowMask + s.alpha.index.columnMask < 3) return false;
  }
  return true;
}

// Runs shorter than this stay in the scalar loop, inlined into the member. A nearest texel is
// one load in the scalar loop, so there the call and the lanes' set-up cost more than they save
// on runs under four pixels; every other member's pixel costs more than the call.
template <class M>
constexpr int32_t minVectorRun() {
  const bool nearestTexel = (M::kTxt || M::kEnv) && !M::kBilinear;
  return nearestTexel ? 4 : 1;
}

// Paints count pixels from p, p + step, ..., shading each and then stepping every interpolant
// of the member by its per-pixel increment; `values` are left where the run ends. A run drawn
// right to left is painted left to right from its other end, with every value there exactly
// (the steps are whole numbers modulo 2^32), so that the loop runs forwards over memory.
template <class M>
inline void paintRun(uint16_t* p, ptrdiff_t step, int32_t count, InterpolantValues<M>& values,
                     const InterpolantValues<M>& increments, const Rgb15Surface& surface) {
  const bool leftwards = step < 0;
  if (leftwards) p -= count - 1;
  // The values at the leftmost pixel and their steps to the right.
  const auto leftmost = [&](auto a) {
    return leftwards ? wrapAdd(values[a], wrapMul(count - 1, increments[a])) : values[a];
  };
  const auto rightwards = [&](auto a) { return leftwards ? wrapNeg(increments[a]) : increments[a]; };
  const auto stepOver = [&] {
    forEachInterpolant<M>(
        [&](auto a) { values[a] = wrapAdd(values[a], wrapMul(count, increments[a])); });
  };
  if (count >= minVectorRun<M>() && lanesCanRead<M>(surface)) {
    OwnValues<M> first, steps;
    forEachInterpolant<M>([&](auto a) {
      first[a] = leftmost(a);
      steps[a] = rightwards(a);
    });
    if (vectorRun<Rgb15VectorSpan, M>(surface, p, count, first.slots.data(), steps.slots.data())) {
      stepOver();
      return;
    }
  }
  if constexpr (M::kConstantPixel) {
    fillPixels(p, count, surface.colour);
    return;
  }
  InterpolantValues<M> v{};
  InterpolantValues<M> forward{};
  forEachInterpolant<M>([&](auto a) {
    v[a] = leftmost(a);
    forward[a] = rightwards(a);
  });
  for (int32_t i = 0; i < count; ++i) {
    p[i] = shadePixel<M>(surface, v, p[i]);
    forEachInterpolant<M>([&](auto a) { v[a] = wrapAdd(v[a], forward[a]); });
  }
  stepOver();
}

}  // namespace rgb15
