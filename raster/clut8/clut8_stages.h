// The per-pixel stages of the CLUT8 members: a colour source (surface pen, texel, environment
// texel or shine), then Gouraud, transparency and fog, each one load from a 256 × 256 table.
// Which stages run is decided at compile time from the member's render type bits; the code for
// a pixel holds only the loads, shifts and masks of its own stages.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numeric/fixed_point.h"
#include "raster/clut8/clut8_member_traits.h"
#include "raster/clut8/clut8_member_names.h"
#include "raster/core/interpolants.h"
#include "raster/simd/vector_spans.h"
#include "xelk/fog.h"

// The tables one face reads, gathered once per face; a member reads only those of its stages.
struct Clut8Tables {
  const uint8_t* texels = nullptr;     // 256 × 256 texture pens
  const uint16_t* bump = nullptr;      // 256 × 256 signed offsets dy × 256 + dx
  const uint8_t* env = nullptr;        // 256 × 256 environment texels
  const uint8_t* shine = nullptr;      // environment texel × 256 + texel pen
  const uint8_t* shade = nullptr;      // pen × 256 + intensity
  const uint8_t* trans = nullptr;      // pen × 256 + buffer pen; flat members: buffer pen
  const uint8_t* fogLevels = nullptr;  // fog level by integer depth 0 .. 32767
  const uint8_t* fog = nullptr;        // pen × 256 + fog level
  uint32_t pen = 0;                    // the surface colour's pen
};

// Index into a 256 × 256 map from a 16.16 row and column: the row's integer part lands in bits
// 8-15 ((row >> 8) & 0xFF00) and the column's in bits 0-7, so both wrap at 256 by the mask.
inline uint32_t mapIndex(int32_t row, int32_t column) {
  return ((uint32_t(row) >> 8) & 0xFF00u) | ((uint32_t(column) >> 16) & 0xFFu);
}

// The integer part of a 16.16 value, limited to 0 .. last. The steps are taken at the middle row
// and so can run a little past the corner values on thin faces; the clamp keeps the index inside
// its table and compiles to two conditional moves.
inline uint32_t integerIndex(int32_t value, int32_t last) {
  return static_cast<uint32_t>(std::clamp(value >> 16, int32_t{0}, last));
}

// The table indices a pixel's interpolants give: the texture and environment map indices and
// the Gouraud and fog depth indices, limited to their tables.
struct Clut8Indices {
  uint32_t tex = 0;
  uint32_t env = 0;
  uint32_t intensity = 0;
  uint32_t depth = 0;
};

template <class M>
[[gnu::always_inline]] inline Clut8Indices indicesOf(const InterpolantValues<M>& v) {
  Clut8Indices i;
  if constexpr (M::kTxt || M::kBmp) i.tex = mapIndex(v[kTexRow], v[kTexCol]);
  if constexpr (M::kEnv) i.env = mapIndex(v[kEnvRow], v[kEnvCol]);
  if constexpr (M::kGur) i.intensity = integerIndex(v[kLight], 255);
  if constexpr (M::kFog) i.depth = integerIndex(v[kDepth], int32_t{kFogDepths} - 1);
  return i;
}

// The pen of one pixel from its indices: the colour source, then Gouraud, transparency and fog in
// that order; `under` is the pen already in the buffer.
template <class M>
[[gnu::always_inline]] inline uint8_t shadeIndices(const Clut8Tables& t, const Clut8Indices& i,
                                                   uint32_t under) {
  uint32_t texel = 0;
  if constexpr (M::kTxt) texel = t.texels[i.tex];
  uint32_t envTexel = 0;
  if constexpr (M::kEnv) {
    uint32_t envIndex = i.env;
    // The bump offset is a signed 16-bit word; adding it unsigned and keeping 16 bits is the
    // sum modulo 65,536, which moves the lookup by dy rows and dx columns with wrap-around.
    if constexpr (M::kBmp) envIndex = (envIndex + t.bump[i.tex]) & 0xFFFFu;
    envTexel = t.env[envIndex];
  }
  uint32_t pen;
  if constexpr (M::kTxt && M::kEnv) {
    pen = t.shine[(envTexel << 8) | texel];
  } else if constexpr (M::kTxt) {
    pen = texel;
  } else if constexpr (M::kEnv) {
    pen = envTexel;
  } else {
    pen = t.pen;
  }
  if constexpr (M::kGur) pen = t.shade[(pen << 8) | i.intensity];
  if constexpr (M::kFlatTrn) {
    pen = t.trans[under];
  } else if constexpr (M::kTrn) {
    pen = t.trans[(pen << 8) | under];
  }
  if constexpr (M::kFog) pen = t.fog[(pen << 8) | t.fogLevels[i.depth]];
  return static_cast<uint8_t>(pen);
}

template <class M>
inline uint8_t shadePixel(const Clut8Tables& t, const InterpolantValues<M>& v, uint32_t under) {
  return shadeIndices<M>(t, indicesOf<M>(v), under);
}

// The members with vector span loops (clut8_vector_stages.h): the ones frames are mostly drawn
// with. The others, and every member on the scalar path, paint with paintRun's own loop.
#define XELK_CLUT8_VECTOR_MEMBERS(X) \
  X(ClrGur) X(Trn) X(TrnGur) X(TrnTxt) X(TxtGur) X(ClrFog) X(TrnFog) X(TxtFog) X(ClrGurFog) \
  X(TxtGurFog) X(TxtPrs) X(TxtPrsGur)

#define XELK_CLUT8_VECTOR_EFFECTS(name) clut8EffectsOfName(#name),
inline constexpr uint32_t kClut8VectorEffects[] = {XELK_CLUT8_VECTOR_MEMBERS(XELK_CLUT8_VECTOR_EFFECTS)};
#undef XELK_CLUT8_VECTOR_EFFECTS

template <class M>
constexpr bool hasClut8VectorSpan() {
  for (const uint32_t effects : kClut8VectorEffects) {
    if (effects == M::kEffects) return true;
  }
  return false;
}

// A member whose one table is a 256-entry row: the Gouraud row of a flat colour, or the flat
// transparency table. Lanes that permute bytes hold the row in registers.
template <class M>
inline constexpr bool kClut8RowMember =
    !M::kTxt && !M::kEnv && !M::kFog && (M::kGur != M::kFlatTrn) && (!M::kGur || !M::kTrn);

// The shortest run a path paints in lanes, 0 for none. A row member in registers gains from a
// few pixels on; where the lanes compute only the indices and the table loads stay one a pixel,
// only long runs gain, and a flat transparent run, a load and a store a pixel, never does.
template <class M>
inline int32_t clut8MinimumVectorRun(SpanPath path) {
  if (!hasClut8VectorSpan<M>() || path == SpanPath::Scalar) return 0;
  if (kClut8RowMember<M> && path == SpanPath::Avx512) return 4;
  return M::kFlatTrn ? 0 : 16;
}

// A run of a member in lanes of L: count pixels from the leftmost one on, with the member's
// interpolants (16.16, indexed as InterpolantValues) at that pixel and their steps to the right.
// Clamp: some Gouraud or fog index may leave its table within the run, so the indices are
// clamped as integerIndex does. Defined in clut8_vector_stages.h.
template <class L, class M>
struct Clut8VectorSpan {
  static void paint(const Clut8Tables& t, uint8_t* leftmost, int32_t count, const int32_t* values,
                    const int32_t* steps, bool clamp);
};

// Whether some pixel of the run needs its Gouraud or fog index clamped.
template <class M>
inline bool runNeedsClamp(const InterpolantValues<M>& v, const InterpolantValues<M>& steps,
                          int32_t count) {
  bool inside = true;
  if constexpr (M::kGur) inside = inside && staysInside(v[kLight], steps[kLight], count, 255);
  if constexpr (M::kFog) {
    inside = inside && staysInside(v[kDepth], steps[kDepth], count, int32_t{kFogDepths} - 1);
  }
  return !inside;
}

// Paints count pixels from p, p + step, ..., shading each and then stepping every attribute of
// the member by its per-pixel increment.
template <class M>
inline void paintRun(uint8_t* p, ptrdiff_t step, int32_t count, InterpolantValues<M>& v,
                     const InterpolantValues<M>& increments, const Clut8Tables& t) {
  if constexpr (M::kConstantPen) {
    // Nothing varies along the span: fill it from its leftmost pixel in one go.
    std::memset(step > 0 ? p : p - (count - 1), static_cast<int>(t.pen), size_t(count));
    return;
  }
  if constexpr (hasClut8VectorSpan<M>()) {
    const int32_t minimum = clut8MinimumVectorRun<M>(activeSpanPath());
    if (minimum > 0 && count >= minimum) {
      // From the leftmost pixel, left to right: the same values, since the steps are whole
      // numbers modulo 2^32.
      InterpolantValues<M> leftmost = v;
      InterpolantValues<M> forward = increments;
      if (step < 0) {
        forEachInterpolant<M>([&](auto a) {
          leftmost[a] = wrapAdd(v[a], wrapMul(count - 1, increments[a]));
          forward[a] = wrapNeg(increments[a]);
        });
      }
      if (vectorRun<Clut8VectorSpan, M>(t, step > 0 ? p : p - (count - 1), count,
                                        leftmost.data(), forward.data(),
                                        runNeedsClamp<M>(leftmost, forward, count))) {
        forEachInterpolant<M>(
            [&](auto a) { v[a] = wrapAdd(v[a], wrapMul(count, increments[a])); });
        return;
      }
    }
  }
  for (; count > 0; --count) {
    *p = shadePixel<M>(t, v, *p);
    p += step;
    forEachInterpolant<M>([&](auto a) { v[a] = wrapAdd(v[a], increments[a]); });
  }
}
