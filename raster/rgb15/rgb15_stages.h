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
#include "raster/rgb15/rgb15_pixels.h"
#include "raster/rgb15/rgb15_sampling.h"
#include "raster/rgb15/rgb15_packed_values.h"
#include "raster/simd/vector_spans.h"

namespace rgb15 {

// What one face reads, gathered once per face; a member sets and reads only what its stages
// need, so the rest is left uninitialised rather than cleared for every face.
struct Rgb15Surface {
  uint16_t colour;    // Color as a pixel
  uint32_t weight;    // Color's top byte >> 3
  uint32_t fog;       // XELK_FogColor as a pixel, spread
  TexelLevel texels;  // the texture or environment map, at the level being drawn
  AlphaPlane alpha;   // the transparency map's alpha plane
  bool shortSteps;    // bilinear: the lanes may find texels in row segments (shortTexelSteps)
};

// Whether per-pixel steps du (row) and dv (column) of a level's coordinates are short enough that
// sixteen neighbouring pixels may read their bilinear texels from one row segment of 32 texels
// (less than a texel down over them, less than 32 across). Only a hint that spares the lanes
// their exact test of each block where no block could pass it.
inline bool shortTexelSteps(const TexelLevel& level, int32_t du, int32_t dv) {
  const uint64_t texel = uint64_t{1} << level.index.columnShift;
  return magnitude(du) * 15 < texel && magnitude(dv) * 15 < 32 * texel;
}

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
  if constexpr (M::kFog)
    pixel = unspread(blendSpread(spread(pixel), s.fog, byteOf(v[kFogLevel]) >> 3));
  return static_cast<uint16_t>(pixel);
}

// count pixels of one value from p on, four at a time.
inline void fillPixels(uint16_t* p, int32_t count, uint16_t pixel) {
  const uint64_t four = pixel * uint64_t{0x0001000100010001};
  for (; count >= 4; count -= 4, p += 4) std::memcpy(p, &four, sizeof four);
  for (; count > 0; --count) *p++ = pixel;
}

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

// Runs shorter than this stay in the scalar loop. A nearest texel is one load in the scalar
// loop, so there the lanes' set-up costs more than it saves on runs under four pixels; every
// other member's pixel costs more than that.
template <class M>
constexpr int32_t minVectorRun() {
  const bool nearestTexel = (M::kTxt || M::kEnv) && !M::kBilinear;
  return nearestTexel ? 4 : 1;
}

// The scalar loop, the reference: a run of count pixels from its leftmost one, p, with the
// member's values there and their steps to the right.
struct ScalarRuns {
  template <class M>
  static void paint(uint16_t* p, int32_t count, InterpolantValues<M> v,
                    const InterpolantValues<M>& forward, const Rgb15Surface& surface) {
    if constexpr (M::kConstantPixel) {
      fillPixels(p, count, surface.colour);
    } else {
      for (int32_t i = 0; i < count; ++i) {
        p[i] = shadePixel<M>(surface, v, p[i]);
        forEachInterpolant<M>([&](auto a) { v[a] = wrapAdd(v[a], forward[a]); });
      }
    }
  }
};

// A run in the lanes of L: count pixels from the leftmost one, p, with the member's values there
// and their steps to the right, packed. Defined in rgb15_vector_stages.h for every member and
// instantiated in the sources compiled for each instruction set; it reads maps the lanes can
// read (lanesCanRead).
template <class L, class M>
struct Rgb15VectorSpan {
  static void paint(uint16_t* p, int32_t count, const int32_t* values, const int32_t* steps,
                    const Rgb15Surface& surface);
};

// The runs of a face on the active path: each in the lanes, a call into the source compiled for
// them, where they can read the maps and the run is long enough to pay; else, and on the scalar
// path, in the scalar loop. The face's set-up and row walk stay in the engine's own code, so
// that nothing shared with the rest of the engine is compiled for the wider instructions.
struct ActivePathRuns {
  template <class M>
  static void paint(uint16_t* p, int32_t count, const InterpolantValues<M>& v,
                    const InterpolantValues<M>& forward, const Rgb15Surface& surface) {
    if (count >= minVectorRun<M>() && lanesCanRead<M>(surface)) {
      OwnValues<M> first, steps;
      forEachInterpolant<M>([&](auto a) {
        first[a] = v[a];
        steps[a] = forward[a];
      });
      if (vectorRun<Rgb15VectorSpan, M>(p, count, first.slots.data(), steps.slots.data(),
                                        surface)) {
        return;
      }
    }
    ScalarRuns::paint<M>(p, count, v, forward, surface);
  }
};

// Paints count pixels from p, p + step, ..., shading each and then stepping every interpolant
// of the member by its per-pixel increment; `values` are left where the run ends. A run drawn
// right to left is painted left to right from its other end, with every value there exactly
// (the steps are whole numbers modulo 2^32), so that the loop runs forwards over memory.
template <class M>
inline void paintRun(uint16_t* p, ptrdiff_t step, int32_t count, InterpolantValues<M>& values,
                     const InterpolantValues<M>& increments, const Rgb15Surface& surface) {
  const bool leftwards = step < 0;
  if (leftwards) p -= count - 1;
  InterpolantValues<M> v{};
  InterpolantValues<M> forward{};
  forEachInterpolant<M>([&](auto a) {
    v[a] = leftwards ? wrapAdd(values[a], wrapMul(count - 1, increments[a])) : values[a];
    forward[a] = leftwards ? wrapNeg(increments[a]) : increments[a];
    values[a] = wrapAdd(values[a], wrapMul(count, increments[a]));
  });
  ActivePathRuns::paint<M>(p, count, v, forward, surface);
}

}  // namespace rgb15
