// The textured Gouraud CLUT8 face in AVX-512 lanes (clut8_face_rows.h), for faces whose texture
// row reaches few map rows in a block of lanes (fewMapRowsPerBlock; the member keeps the others):
// sixteen pixels at a time, the texels looked up in the map rows held in registers
// (MapRowLanes), the intensities stepped and clamped in lanes, and the shade table's indices
// (texel × 256 + intensity) made in lanes read back one by one for the shade loads. Written over
// the lanes type and included only by the source compiled for AVX-512
// (raster/simd/spans_avx512.cpp).
#pragma once

#include <cstdint>

#include "numeric/fixed_point.h"
#include "raster/clut8/clut8_face_rows.h"
#include "raster/clut8/clut8_member_traits.h"
#include "raster/clut8/clut8_stages.h"
#include "raster/clut8/map_row_lanes.h"
#include "raster/core/interpolants.h"
#include "raster/core/span_painter.h"

namespace clut8_lanes {

// The painter of a textured Gouraud face's spans for paintIntegerFace.
template <class L, class M>
struct TexturedFacePainter {
  using Pixel = uint8_t;
  using I32 = typename L::I32;

  const Clut8Tables& tables;
  bool longIsLeft;
  InterpolantValues<M> row;
  InterpolantValues<M> rowStep;
  InterpolantValues<M> pixelStep;
  MapRowLanes<L> map;  // stepped to the right
  // The intensity's steps from the leftmost pixel: k × the step in lane k, and its step over a
  // block of lanes.
  I32 lightRamp, lightStride;

  TexturedFacePainter(const Clut8Tables& t, const Clut8TexturedRows<M>& f)
      : tables(t),
        longIsLeft(f.longIsLeft),
        row(f.row),
        rowStep(f.rowStep),
        pixelStep(f.pixelStep),
        map(rightwards(kTexRow), rightwards(kTexCol)),
        lightRamp(L::ramp(0, rightwards(kLight))),
        lightStride(L::splat(wrapMul(rightwards(kLight), L::kCount))) {}

  // An interpolant's step from a pixel to the one on its right.
  int32_t rightwards(Clut8Interpolant a) const {
    return longIsLeft ? pixelStep[a] : wrapNeg(pixelStep[a]);
  }

  [[gnu::always_inline]] void paint(const Span<uint8_t>& span) {
    // The values at the span's leftmost pixel.
    int32_t u = row[kTexRow], v = row[kTexCol], light = row[kLight];
    if (!longIsLeft) {
      const int32_t k = span.count - 1;
      u = wrapAdd(u, wrapMul(k, pixelStep[kTexRow]));
      v = wrapAdd(v, wrapMul(k, pixelStep[kTexCol]));
      light = wrapAdd(light, wrapMul(k, pixelStep[kLight]));
    }
    uint8_t* p = longIsLeft ? span.first : span.first - (span.count - 1);
    typename MapRowLanes<L>::Block texels = map.start(u, v);
    I32 lights = L::add(L::splat(light), lightRamp);
    // Copies that stores through a byte pointer cannot alias.
    const uint8_t* const shade = tables.shade;
    const uint8_t* const texture = tables.texels;
    alignas(32) uint16_t shadeIndex[L::kCount];
    const auto block = [&](int32_t n) {
      const I32 intensity = L::min(
          L::max(L::template shiftRightSigned<16>(lights), L::splat(0)), L::splat(255));
      L::storeBytePairs(shadeIndex, map.texels(texture, texels, n), intensity);
      L::storeBytes(p, L::loadBytesAt(shade, shadeIndex, n), n);
    };
    int32_t count = span.count;
    for (; count > L::kCount; count -= L::kCount, p += L::kCount) {
      block(L::kCount);
      map.next(texels);
      lights = L::add(lights, lightStride);
    }
    block(count);
  }

  void nextRow() {
    forEachInterpolant<M>([&](auto a) { row[a] = wrapAdd(row[a], rowStep[a]); });
  }
};

}  // namespace clut8_lanes

// Flattened, as the members are: the walk, its rows and the lanes compiled together.
template <class L, class M>
[[gnu::flatten]] void Clut8TexturedVectorFace<L, M>::paint(const Clut8Tables& t,
                                                           const Clut8TexturedRows<M>& f) {
  clut8_lanes::TexturedFacePainter<L, M> painter(t, f);
  paintIntegerFace<M::kTrn>(*f.edges, painter, f.buffer, f.stride);
}
