// The RGB15 rasterizer family, written once. A member is drawFace<M> for its identity: the float
// edge walk of the rasterizer core (positions rounded to the nearest 65,536th, spans from the
// ceiling of the left edge to the floor of the right one) drives one of two span painters, the
// affine one or the perspective one that divides once per sub-span of 2^PrsShift pixels; both
// start every span with a horizontal prestep from the long edge and paint through the member's
// per-pixel stages (rgb15_stages.h). Attribute gradients come from the plane through the three
// corners. Everything that depends on the member is resolved while compiling.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "numeric/fixed_point.h"
#include "raster/core/float_edges.h"
#include "raster/core/interpolants.h"
#include "raster/core/perspective_sub_spans.h"
#include "raster/core/plane_gradients.h"
#include "raster/core/span_painter.h"
#include "raster/core/vertex_sort.h"
#include "raster/face_member.h"
#include "raster/rgb15/rgb15_member_traits.h"
#include "raster/rgb15/rgb15_packed_values.h"
#include "raster/rgb15/rgb15_pixels.h"
#include "raster/rgb15/rgb15_sampling.h"
#include "raster/rgb15/rgb15_stages.h"
#include "raster/variant_selectors.h"
#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/map.h"
#include "xelk/mesh.h"

namespace rgb15 {

inline constexpr FloatEdgeRules kEdgeRules{FixedRounding::Nearest, SpanRightEnd::Floor,
                                           LongEdgeSide::ByFloatSlopes};

// The fog level of a depth: the near level up to the near distance, the far level from the far
// distance on, linear between.
struct FogRamp {
  float nearDistance, farDistance, nearLevel, farLevel;

  static FogRamp current() {
    return {XELK_MinFogDistance, XELK_MaxFogDistance, XELK_MinFogLevel, XELK_MaxFogLevel};
  }

  float levelAt(float z) const {
    if (z <= nearDistance) return nearLevel;
    if (z >= farDistance) return farLevel;
    return nearLevel + (z - nearDistance) / (farDistance - nearDistance) * (farLevel - nearLevel);
  }
};

// A corner's value of an interpolant. Gouraud: the light byte of the channel, times the colour
// byte >> 8 when the member lights its flat colour.
template <class M>
float cornerValue(const Vertex& v, Rgb15Interpolant a, uint32_t colour, const FogRamp& fog) {
  const auto lit = [&](uint32_t shift) {
    const uint32_t light = (static_cast<uint32_t>(v.Light) >> shift) & 0xFFu;
    if constexpr (M::kLitColour) return static_cast<float>((light * ((colour >> shift) & 0xFFu)) >> 8);
    return static_cast<float>(light);
  };
  switch (a) {
    case kTexRow: return v.TexRow;
    case kTexCol: return v.TexCol;
    case kEnvRow: return v.EnvRow;
    case kEnvCol: return v.EnvCol;
    case kRed: return lit(16);
    case kGreen: return lit(8);
    case kBlue: return lit(0);
    default: return fog.levelAt(v.CamPos[2]);
  }
}

// The affinely interpolated values: where the current row meets the long edge, their steps
// from row to row down the long edge, their per-pixel gradients, and those signed for the
// direction spans are painted in; packed, so that a member keeps only its own.
template <class M>
struct AffineInterpolants {
  using Values = AffineValues<M>;
  Values row;
  Values rowStep;
  Values perPixel;
  Values pixelStep;

  // Calls f(interpolant) for each affine interpolant of the member.
  template <class F>
  static void forEach(F&& f) {
    forEachInterpolant<M>([&](auto a) {
      if constexpr (!M::perspective(a)) f(a);
    });
  }

  static AffineInterpolants setUp(const SortedCorners& c, const PlaneGradients& plane,
                                  bool longIsLeft, uint32_t colour) {
    const FogRamp fog = FogRamp::current();
    AffineInterpolants r;
    forEach([&](auto a) {
      const float a0 = cornerValue<M>(*c.v0, a, colour, fog);
      const float a1 = cornerValue<M>(*c.v1, a, colour, fog);
      const float a2 = cornerValue<M>(*c.v2, a, colour, fog);
      const FloatEdge e = prestepped<kEdgeRules>(plane.y0, a0, plane.perRow(a0, a2));
      r.row[a] = e.at;
      r.rowStep[a] = e.step;
      r.perPixel[a] = fixedFromFloat<kEdgeRules>(plane.perPixel(a0, a1, a2));
      r.pixelStep[a] = longIsLeft ? r.perPixel[a] : wrapNeg(r.perPixel[a]);
    });
    return r;
  }

  // The values at a span's first pixel, `prestep` (16.16) from the long edge: the prestep is
  // taken in 1/256 pixel, (xp << 8) - (xlong >> 8), times the gradient >> 8. The perspective
  // ones are left 0.
  InterpolantValues<M> atSpan(int32_t prestep) const {
    const int64_t p = wrapNeg(wrapNeg(prestep) >> 8);
    InterpolantValues<M> v{};
    forEach([&](auto a) { v[a] = wrapAdd(row[a], static_cast<int32_t>((p * perPixel[a]) >> 8)); });
    return v;
  }

  // The per-pixel steps in the painting direction; the perspective ones 0.
  InterpolantValues<M> steps() const {
    InterpolantValues<M> v{};
    forEach([&](auto a) { v[a] = pixelStep[a]; });
    return v;
  }

  void nextRow() {
    forEach([&](auto a) { row[a] = wrapAdd(row[a], rowStep[a]); });
  }
};

// Spans painted with constant per-pixel steps. A mip member takes its level once for the face.
template <class M>
struct AffineSpans {
  using Pixel = uint16_t;

  bool longIsLeft;
  Rgb15Surface surface;  // gathered in place before setUp
  AffineInterpolants<M> interpolants;

  void setUp(const SortedCorners& c, const PlaneGradients& plane, bool isLeft,
             const ObjectEntity& owner, const Map* texelMap) {
    longIsLeft = isLeft;
    interpolants = AffineInterpolants<M>::setUp(c, plane, isLeft, owner.Color);
    if constexpr (M::kMip) {
      const MipLevels mips(*texelMap);
      const auto& d = interpolants.perPixel;
      const uint32_t level =
          mips.levelFor(magnitude(d[constant<kTexRow>]) + magnitude(d[constant<kTexCol>]));
      if (level != 0) mips.setLevel<M::kBilinear>(surface.texels, level);  // 0 is gathered
    }
    if constexpr (M::kBilinear) {
      constexpr Rgb15Interpolant kRow = M::kTxt ? kTexRow : kEnvRow;
      constexpr Rgb15Interpolant kColumn = M::kTxt ? kTexCol : kEnvCol;
      const auto& d = interpolants.perPixel;
      surface.shortSteps = shortTexelSteps(surface.texels, d[constant<kRow>], d[constant<kColumn>]);
    }
  }

  void paint(const Span<uint16_t>& span) {
    InterpolantValues<M> v = interpolants.atSpan(span.prestep);
    paintRun<M>(span.first, span.step, span.count, v, interpolants.steps(), surface);
  }

  void nextRow() { interpolants.nextRow(); }
};

// Spans cut into sub-spans of 2^n pixels: 1/z and the texture coordinates over z are stepped
// in floats and divided out at each sub-span's far end, the coordinates stepped linearly in
// between; the other interpolants are affine. A mip member takes its level afresh for every
// sub-span from the sub-span's per-pixel increments.
template <class M>
struct PerspectiveSpans {
  using Pixel = uint16_t;

  bool longIsLeft;
  Rgb15Surface surface;  // gathered in place before setUp
  AffineInterpolants<M> interpolants;
  uint32_t shift;
  PerspectivePoint row;          // at the long edge
  PerspectivePoint rowStep;      // down the long edge
  PerspectivePoint perPixel;     // across, per pixel
  PerspectivePoint subSpanStep;  // across, per sub-span, signed for the painting direction
  const Map* texelMap;
  uint32_t texelLevel;  // the mip level surface.texels holds

  void setUp(const SortedCorners& c, const PlaneGradients& plane, bool isLeft,
             const ObjectEntity& owner, const Map* map) {
    const auto corner = [](const Vertex& v) {
      const float q = 1.0f / v.CamPos[2];
      return PerspectivePoint{q, v.TexRow * q * 65536.0f, v.TexCol * q * 65536.0f};
    };
    const PerspectivePoint p0 = corner(*c.v0), p1 = corner(*c.v1), p2 = corner(*c.v2);
    longIsLeft = isLeft;
    interpolants = AffineInterpolants<M>::setUp(c, plane, isLeft, owner.Color);
    shift = std::min(owner.PrsShift, kMaxPrsShift);
    texelMap = map;
    texelLevel = 0;  // gatherSurface sets level 0
    const float subSpan = static_cast<float>(1u << shift);
    const float prestep = std::ceil(plane.y0) - plane.y0;
    const auto gradients = [&](float a0, float a1, float a2, float& at, float& down, float& across,
                               float& subSpanAcross) {
      down = plane.perRow(a0, a2);
      at = prestep * down + a0;
      across = plane.perPixel(a0, a1, a2);
      subSpanAcross = isLeft ? across * subSpan : -(across * subSpan);
    };
    gradients(p0.q, p1.q, p2.q, row.q, rowStep.q, perPixel.q, subSpanStep.q);
    gradients(p0.u, p1.u, p2.u, row.u, rowStep.u, perPixel.u, subSpanStep.u);
    gradients(p0.v, p1.v, p2.v, row.v, rowStep.v, perPixel.v, subSpanStep.v);
  }

  // The texture coordinates in 16.16 at a point: one division for 1/q.
  static void divide(const PerspectivePoint& p, InterpolantValues<M>& v) {
    const float z = 1.0f / p.q;
    v[kTexRow] = truncFloatToInt32(p.u * z);
    v[kTexCol] = truncFloatToInt32(p.v * z);
  }

  void paint(const Span<uint16_t>& span) {
    const float dx = static_cast<float>(span.prestep) * (1.0f / 65536.0f);
    const PerspectivePoint first{row.q + dx * perPixel.q, row.u + dx * perPixel.u,
                                 row.v + dx * perPixel.v};
    InterpolantValues<M> v = interpolants.atSpan(span.prestep);
    InterpolantValues<M> increments = interpolants.steps();
    uint16_t* pixel = span.first;
    paintSubSpans<M>(
        span.count, shift, first, subSpanStep, v, increments,
        [](const PerspectivePoint& at, InterpolantValues<M>& values) { divide(at, values); },
        [&](int32_t pixels, const InterpolantValues<M>& stepped) {
          if constexpr (M::kMip) {
            // Neighbouring sub-spans mostly keep their level: it is set only when it changes.
            const MipLevels mips(*texelMap);
            const uint32_t level =
                mips.levelFor(magnitude(stepped[kTexRow]) + magnitude(stepped[kTexCol]));
            if (level != texelLevel) {
              mips.setLevel<M::kBilinear>(surface.texels, level);
              texelLevel = level;
            }
          }
          if constexpr (M::kBilinear) {
            surface.shortSteps =
                shortTexelSteps(surface.texels, stepped[kTexRow], stepped[kTexCol]);
          }
          paintRun<M>(pixel, span.step, pixels, v, stepped, surface);
          pixel += pixels * span.step;
        });
  }

  void nextRow() {
    interpolants.nextRow();
    row += rowStep;
  }
};

// The surface of a face from its owner, only what the member reads (a map at its level 0), or
// false when a map the member samples is missing or cannot be sampled safely (see
// xelk/rgb15_faces.h); `texelMap` receives the sampled map.
template <class M>
bool gatherSurface(const ObjectEntity& owner, Rgb15Surface& s, const Map*& texelMap) {
  if constexpr (M::kColourSource) s.colour = pixelOfColour(owner.Color);
  if constexpr (M::kWeight == Weight::Const) s.weight = (owner.Color >> 24) >> 3;
  if constexpr (M::kFog) s.fog = spread(pixelOfColour(XELK_FogColor));
  if constexpr (M::kTxt || M::kEnv) {
    const Map* map = M::kTxt ? owner.TxtMap : owner.EnvMap;
    if (!isTexelMap(map)) return false;
    const MipLevels mips(*map);
    if (M::kMip && !mips.complete()) return false;
    if constexpr (M::kMip) {
      mips.setLevel<M::kBilinear>(s.texels, 0);
    } else {
      s.texels.set<M::kBilinear>(*map, static_cast<const uint16_t*>(map->Pixels), 0);
    }
    texelMap = map;
  }
  if constexpr (M::kWeight == Weight::Alpha) {
    const Map* trn = owner.TrnMap;
    if (!hasPowerOfTwoSides(trn) || trn->Alpha8 == nullptr) return false;
    s.alpha = {trn->Alpha8, MapIndex::ofLevel(*trn, 0)};
  }
  return true;
}

template <FaceMember F>
void drawFace(Face* face) {
  using M = Rgb15Member<F>;
  static_assert(selectorOf(F) == nullptr, "a selector draws through its variants");
  using Spans = std::conditional_t<M::kPrs, PerspectiveSpans<M>, AffineSpans<M>>;
  static_assert(SpanPainter<Spans>);
  const auto& owner = *static_cast<const ObjectEntity*>(face->Owner);
  // The painter is built in place, its surface first, so that no part of it is copied.
  Spans spans;
  const Map* texelMap = nullptr;
  if (!gatherSurface<M>(owner, spans.surface, texelMap)) return;
  const SortedCorners corners = sortByScreenY(*face);
  std::optional<FloatEdgeWalk<kEdgeRules>> walk = FloatEdgeWalk<kEdgeRules>::setUp(corners);
  if (!walk) return;
  const PlaneGradients plane = PlaneGradients::of(corners);
  if (M::kHasInterpolants && plane.d == 0.0f) return;
  spans.setUp(corners, plane, walk->longIsLeft(), owner, texelMap);
  paintFloatFace(*walk, spans, XELK_Chunky16, XELK_ChunkyWidth);
}

}  // namespace rgb15
