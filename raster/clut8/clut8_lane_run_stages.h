// The CLUT8 runs in lanes (clut8_lane_runs.h), written over the lanes type: a run is painted
// L::kCount pixels at a time from its leftmost pixel of each block, lane k holding the values
// of the k-th pixel from there, and every stage of clut8_stages.h becomes a gather of the live
// lanes. The Gouraud and fog indices are clamped in every lane (two operations), which gives
// the scalar loop's pixels whether or not it clamps that run. Included only by the source
// compiled for AVX-512 (raster/simd/vector_spans.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "numeric/fixed_point.h"
#include "raster/clut8/clut8_face.h"
#include "raster/clut8/clut8_lane_runs.h"
#include "raster/clut8/clut8_member_traits.h"
#include "raster/clut8/clut8_stages.h"
#include "raster/clut8/clut8_vector_stages.h"
#include "raster/core/interpolants.h"
#include "raster/core/span_painter.h"
#include "xelk/fog.h"

namespace clut8_lanes {

// A member's values in lanes, indexed by its interpolants.
template <class L, class M>
struct LaneValues {
  I32<L> at[M::kInterpolantCount];

  I32<L>& operator[](size_t a) { return at[a]; }
  const I32<L>& operator[](size_t a) const { return at[a]; }
};

// mapIndex in lanes.
template <class L>
[[gnu::always_inline]] inline I32<L> mapIndex(I32<L> row, I32<L> column) {
  return L::bitOr(L::bitAnd(L::template shiftRight<8>(row), L::splat(0xFF00)),
                  L::bitAnd(L::template shiftRight<16>(column), L::splat(0xFF)));
}

// The table indices of a block of pixels, leftmost first, computed in lanes for the scalar loads:
// map indices, and the Gouraud and fog indices limited to their tables.
template <class L>
struct BlockIndices {
  alignas(64) uint16_t tex[L::kCount];
  alignas(64) uint16_t env[L::kCount];
  alignas(64) uint16_t depth[L::kCount];
  alignas(64) uint8_t light[L::kCount];
};

template <class L, class M, bool OneColumn>
[[gnu::always_inline]] inline void blockIndices(const LaneValues<L, M>& v, BlockIndices<L>& to) {
  if constexpr (M::kTxt || M::kBmp) {
    L::storeWords(to.tex, mapIndex<L>(v[kTexRow], v[kTexCol]), L::kCount);
  }
  if constexpr (M::kEnv) L::storeWords(to.env, mapIndex<L>(v[kEnvRow], v[kEnvCol]), L::kCount);
  if constexpr (!OneColumn) {
    if constexpr (M::kGur) {
      L::storeBytes(to.light, integerIndex<L, true>(v[kLight], 255), L::kCount);
    }
    if constexpr (M::kFog) {
      L::storeWords(to.depth, integerIndex<L, true>(v[kDepth], int32_t{kFogDepths} - 1),
                    L::kCount);
    }
  }
}

// paintRun with the pixels' indices computed in lanes, L::kCount at a time, and the tables read
// by scalar loads (a gather costs more here than the loads it replaces): the same pixels, and the
// values left stepped count times. With OneColumn the run's intensity and fog level are one
// table column throughout (paintRunAtOneShadeAndFog).
template <class L, class M, bool OneColumn>
[[gnu::always_inline]] inline void paintRunFromLanes(uint8_t* p, ptrdiff_t step, int32_t count,
                                                     InterpolantValues<M>& v,
                                                     const InterpolantValues<M>& increments,
                                                     const Clut8Tables& t) {
  const uint8_t* shadeColumn = nullptr;
  const uint8_t* fogColumn = nullptr;
  if constexpr (OneColumn) {
    shadeColumn = t.shade + ::integerIndex<false>(v[kLight], 255);
    fogColumn = t.fog + t.fogLevels[::integerIndex<false>(v[kDepth], int32_t{kFogDepths} - 1)];
  }
  LaneValues<L, M> offsets;  // k increments in lane k
  forEachInterpolant<M>([&](auto a) { offsets[a] = L::ramp(0, increments[a]); });
  BlockIndices<L> indices;
  while (count > 0) {
    const int32_t n = std::min(count, L::kCount);
    uint8_t* const leftmost = step > 0 ? p : p - (n - 1);
    LaneValues<L, M> lanes;
    forEachInterpolant<M>([&](auto a) {
      // Painted leftwards, the leftmost pixel is the block's last.
      lanes[a] = step > 0 ? L::add(L::splat(v[a]), offsets[a])
                          : L::sub(L::splat(wrapAdd(v[a], wrapMul(n - 1, increments[a]))),
                                   offsets[a]);
      v[a] = wrapAdd(v[a], wrapMul(n, increments[a]));
    });
    blockIndices<L, M, OneColumn>(lanes, indices);
    for (int32_t k = 0; k < n; ++k) {
      const uint32_t pen = sourcePenAt<M>(t, indices.tex[k], indices.env[k]);
      if constexpr (OneColumn) {
        leftmost[k] = finishPen<M>(
            t, pen, leftmost[k], [&](uint32_t pen) { return uint32_t{shadeColumn[pen << 8]}; },
            [&](uint32_t pen) { return uint32_t{fogColumn[pen << 8]}; });
      } else {
        leftmost[k] = finishPen<M>(
            t, pen, leftmost[k],
            [&](uint32_t pen) { return uint32_t{t.shade[(pen << 8) | indices.light[k]]}; },
            [&](uint32_t pen) {
              return uint32_t{t.fog[(pen << 8) | t.fogLevels[indices.depth[k]]]};
            });
      }
    }
    p += step * n;
    count -= n;
  }
}

template <class L, class M>
[[gnu::always_inline]] inline void paintRun(uint8_t* p, ptrdiff_t step, int32_t count,
                                            InterpolantValues<M>& v,
                                            const InterpolantValues<M>& increments,
                                            const Clut8Tables& t) {
  if constexpr (M::kGur && M::kFog) {
    if (staysInside(v[kLight], increments[kLight], count, 255) &&
        staysInside(v[kDepth], increments[kDepth], count, kFogDepths - 1) &&
        integerPartStays(v[kLight], increments[kLight], count) &&
        integerPartStays(v[kDepth], increments[kDepth], count)) {
      paintRunFromLanes<L, M, true>(p, step, count, v, increments, t);
      return;
    }
  }
  paintRunFromLanes<L, M, false>(p, step, count, v, increments, t);
}

// The member's span painter with its runs in lanes, for paintIntegerFace.
template <class L, class M, class Spans>
struct LaneRunPainter {
  using Pixel = uint8_t;

  Spans spans;
  bool longIsLeft;

  [[gnu::always_inline]] void paint(const Span<uint8_t>& span) {
    spans.paintRuns(span, [](uint8_t* p, ptrdiff_t step, int32_t count, InterpolantValues<M>& v,
                             const InterpolantValues<M>& increments,
                             const Clut8Tables& t) [[gnu::always_inline]] {
      paintRun<L, M>(p, step, count, v, increments, t);
    });
  }

  void nextRow() { spans.nextRow(); }
};

}  // namespace clut8_lanes

// Flattened, as the members are: the walk, the member's span painter and the lanes compiled
// together.
template <class L, class M, class Spans>
[[gnu::flatten]] void Clut8LaneRunFace<L, M, Spans>::paint(const Spans& spans,
                                                          const IntegerEdges& edges,
                                                          uint8_t* buffer, ptrdiff_t stride) {
  clut8_lanes::LaneRunPainter<L, M, Spans> painter{spans, spans.longIsLeft};
  paintIntegerFace<M::kTrn>(edges, painter, buffer, stride);
}

#define XELK_INSTANTIATE_CLUT8_LANE_RUN_FACE(name)                                 \
  template struct Clut8LaneRunFace<Lanes, Clut8Member<clut8EffectsOfName(#name)>, \
                                   clut8::FaceSpans<Clut8Member<clut8EffectsOfName(#name)>>>;
