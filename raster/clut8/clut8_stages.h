// The per-pixel stages of the CLUT8 members: a colour source (surface pen, texel, environment
// texel or shine), then Gouraud, transparency and fog, each one load from a 256 × 256 table.
// Which stages run is decided at compile time from the member's render type bits; the code for
// a pixel holds only the loads, shifts and masks of its own stages.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "numeric/fixed_point.h"
#include "raster/clut8/clut8_member_traits.h"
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
// its table and compiles to two conditional moves. Without Clamp the value must lie inside.
template <bool Clamp = true>
inline uint32_t integerIndex(int32_t value, int32_t last) {
  if constexpr (!Clamp) return static_cast<uint32_t>(value >> 16);
  return static_cast<uint32_t>(std::clamp(value >> 16, int32_t{0}, last));
}

// The pen of a pixel's colour source: surface pen, texel, environment texel or shine.
template <class M>
inline uint32_t sourcePen(const Clut8Tables& t, const InterpolantValues<M>& v) {
  uint32_t texel = 0;
  uint32_t texIndex = 0;
  if constexpr (M::kTxt || M::kBmp) texIndex = mapIndex(v[kTexRow], v[kTexCol]);
  if constexpr (M::kTxt) texel = t.texels[texIndex];
  uint32_t envTexel = 0;
  if constexpr (M::kEnv) {
    uint32_t envIndex = mapIndex(v[kEnvRow], v[kEnvCol]);
    // The bump offset is a signed 16-bit word; adding it unsigned and keeping 16 bits is the
    // sum modulo 65,536, which moves the lookup by dy rows and dx columns with wrap-around.
    if constexpr (M::kBmp) envIndex = (envIndex + t.bump[texIndex]) & 0xFFFFu;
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
  return pen;
}

// The pen after the source: Gouraud, transparency and fog in that order; `under` is the pen
// already in the buffer. Shade(pen) and fog(pen) give the Gouraud and fog stages' results.
template <class M, class Shade, class Fog>
inline uint8_t finishPen(const Clut8Tables& t, uint32_t pen, uint32_t under, Shade&& shade,
                         Fog&& fog) {
  if constexpr (M::kGur) pen = shade(pen);
  if constexpr (M::kFlatTrn) {
    pen = t.trans[under];
  } else if constexpr (M::kTrn) {
    pen = t.trans[(pen << 8) | under];
  }
  if constexpr (M::kFog) pen = fog(pen);
  return static_cast<uint8_t>(pen);
}

// The pen of one pixel, every stage indexed by its own values. Without Clamp the Gouraud and fog
// indices must lie inside their tables.
template <class M, bool Clamp = true>
inline uint8_t shadePixel(const Clut8Tables& t, const InterpolantValues<M>& v, uint32_t under) {
  return finishPen<M>(
      t, sourcePen<M>(t, v), under,
      [&](uint32_t pen) { return t.shade[(pen << 8) | integerIndex<Clamp>(v[kLight], 255)]; },
      [&](uint32_t pen) {
        return t
            .fog[(pen << 8) | t.fogLevels[integerIndex<Clamp>(v[kDepth], int32_t{kFogDepths} - 1)]];
      });
}

// Whether a 16.16 value stepped count - 1 times keeps its integer part (the values change
// linearly along a run that stays inside its table).
inline bool integerPartStays(int32_t first, int32_t step, int32_t count) {
  return (int64_t{first} >> 16) == (runLastValue(first, step, count) >> 16);
}

// paintRun's loop for a run of a member with Gouraud and fog whose intensity and fog level are
// the same at every pixel: the shade and fog tables are entered at that column once, so a pixel
// is its source and two loads. The intensity and depth after the run are the wrapped sums of
// count steps, as the plain loop leaves them.
template <class M>
inline void paintRunAtOneShadeAndFog(uint8_t* p, ptrdiff_t step, int32_t count,
                                     InterpolantValues<M>& v,
                                     const InterpolantValues<M>& increments, const Clut8Tables& t) {
  const uint8_t* const shadeColumn = t.shade + integerIndex<false>(v[kLight], 255);
  const uint8_t* const fogColumn =
      t.fog + t.fogLevels[integerIndex<false>(v[kDepth], int32_t{kFogDepths} - 1)];
  const auto shade = [&](uint32_t pen) { return uint32_t{shadeColumn[pen << 8]}; };
  const auto fog = [&](uint32_t pen) { return uint32_t{fogColumn[pen << 8]}; };
  const int32_t lightAfter = wrapAdd(v[kLight], wrapMul(increments[kLight], count));
  const int32_t depthAfter = wrapAdd(v[kDepth], wrapMul(increments[kDepth], count));
  for (; count > 0; --count) {
    *p = finishPen<M>(t, sourcePen<M>(t, v), *p, shade, fog);
    p += step;
    forEachInterpolant<M>([&](auto a) {
      if constexpr (a != kLight && a != kDepth) v[a] = wrapAdd(v[a], increments[a]);
    });
  }
  v[kLight] = lightAfter;
  v[kDepth] = depthAfter;
}

// Paints count pixels from p, p + step, ..., shading each and then stepping every attribute of
// the member by its per-pixel increment. (The members of one pen or one 256-entry row paint wide
// faces in AVX-512 lanes, clut8_face_rows.h; every other member reads a table a stage at a pen
// that varies per pixel, and there lanes gained nothing: a gather costs what the separate loads
// of the scalar loop cost, and lanes that only computed the indices saved under a tenth on long
// spans while the mere branch to them slowed short spans by a fifth.)
template <class M>
inline void paintRun(uint8_t* p, ptrdiff_t step, int32_t count, InterpolantValues<M>& v,
                     const InterpolantValues<M>& increments, const Clut8Tables& t) {
  if constexpr (M::kConstantPen) {
    // Nothing varies along the span: fill it from its leftmost pixel in one go.
    std::memset(step > 0 ? p : p - (count - 1), static_cast<int>(t.pen), size_t(count));
    return;
  }
  // The clamps are taken only where a run's Gouraud or fog index leaves its table.
  const auto loop = [&](auto clamp) {
    for (; count > 0; --count) {
      *p = shadePixel<M, decltype(clamp)::value>(t, v, *p);
      p += step;
      forEachInterpolant<M>([&](auto a) { v[a] = wrapAdd(v[a], increments[a]); });
    }
  };
  if constexpr (M::kGur || M::kFog) {
    bool inside = true;
    if constexpr (M::kGur) inside = staysInside(v[kLight], increments[kLight], count, 255);
    if constexpr (M::kFog) {
      inside = inside && staysInside(v[kDepth], increments[kDepth], count, kFogDepths - 1);
    }
    if (inside) {
      if constexpr (M::kGur && M::kFog) {
        if (integerPartStays(v[kLight], increments[kLight], count) &&
            integerPartStays(v[kDepth], increments[kDepth], count)) {
          paintRunAtOneShadeAndFog<M>(p, step, count, v, increments, t);
          return;
        }
      }
      loop(std::false_type{});
      return;
    }
  }
  loop(std::true_type{});
}
