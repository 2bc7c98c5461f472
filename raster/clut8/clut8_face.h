// The CLUT8 rasterizer family, written once. A member is drawFace<Effects> for its render type
// bits: the integer edge walk (face_edges.h) drives one of two span painters, the affine one or
// the perspective one that divides once per sub-span of 2^PrsShift pixels, and both paint
// through the member's per-pixel stages (clut8_stages.h). Everything that depends on the effect
// bits is resolved while compiling, so a member's inner loop holds only its own stages.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "pipeline/float_to_int.h"
#include "raster/clut8/clut8_face_tables.h"
#include "raster/clut8/clut8_member_traits.h"
#include "raster/clut8/clut8_stages.h"
#include "raster/clut8/face_edges.h"
#include "raster/clut8/wrap32.h"
#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/fog.h"
#include "xelk/mesh.h"

namespace clut8 {

// Perspective members divide once every 2^n pixels; n is kept where 2^n and the per-pixel
// increments (difference >> n) stay meaningful in 32 bits.
inline constexpr uint32_t kMaxPrsShift = 16;

// A corner's value of a float attribute. A 16.16 depth in 32 bits holds 0 .. 32767, the range
// of the fog level table: a corner depth beyond it is taken at the table's end, where its 16.16
// value would otherwise wrap round to a near depth and leave a far face unfogged.
inline float attributeOf(const Vertex& v, Clut8Attribute a) {
  switch (a) {
    case kTexRow: return v.TexRow;
    case kTexCol: return v.TexCol;
    case kEnvRow: return v.EnvRow;
    case kEnvCol: return v.EnvCol;
    default: return std::clamp(v.CamPos[2], 0.0f, static_cast<float>(kFogDepths - 1));
  }
}

// An attribute's start value s and its differences from the top corner: E1 at the middle corner,
// E2 at the bottom one, whole numbers. Float attributes are truncated; Light is a whole word.
struct CornerDeltas {
  int32_t start;
  int32_t e1;
  int32_t e2;
};

template <Clut8Attribute A>
CornerDeltas cornerDeltas(const SortedCorners& c) {
  if constexpr (A == kLight) {
    const int32_t s = c.v0->Light;
    return {s, wrapSub(c.v1->Light, s), wrapSub(c.v2->Light, s)};
  } else {
    const int32_t s = TruncToInt32(attributeOf(*c.v0, A));
    return {s, wrapSub(TruncToInt32(attributeOf(*c.v1, A)), s),
            TruncToInt32(attributeOf(*c.v2, A) - static_cast<float>(s))};
  }
}

// The affinely interpolated attributes of a member: their 16.16 values where the current row
// meets the long edge, their steps from row to row down the long edge, and their steps from
// pixel to pixel along a span, already signed for the direction spans are painted in.
struct AffineAttributes {
  Clut8Values row{};
  Clut8Values rowStep{};
  Clut8Values pixelStep{};
};

// pixelStep(deltas) gives the left-to-right per-pixel step of one attribute.
template <class M, class PixelStep>
AffineAttributes affineAttributes(const SortedCorners& c, int32_t height, bool longIsLeft,
                                  PixelStep&& pixelStep) {
  AffineAttributes a;
  forEachInterpolated<M>([&](auto attribute) {
    if constexpr (!M::perspective(attribute)) {
      const CornerDeltas d = cornerDeltas<attribute>(c);
      a.row[attribute] = toFixed16(d.start);
      a.rowStep[attribute] = toFixed16(d.e2) / height + 1;
      const int32_t step = pixelStep(d);
      a.pixelStep[attribute] = longIsLeft ? step : wrapNeg(step);
    }
  });
  return a;
}

template <class M>
void stepRow(AffineAttributes& a) {
  forEachInterpolated<M>([&](auto attribute) {
    a.row[attribute] = wrapAdd(a.row[attribute], a.rowStep[attribute]);
  });
}

// Spans painted with constant per-pixel steps, taken where the middle row crosses the face.
template <class M>
struct AffineSpans {
  Clut8Tables tables;
  bool longIsLeft;
  AffineAttributes attributes;

  static std::optional<AffineSpans> setUp(const SortedCorners& c, const IntegerEdges& e,
                                          const ObjectEntity&, const Clut8Tables& tables) {
    // f: where the middle row falls on the long edge, 16.16. W: the signed 16.16 distance from
    // the middle corner to the long edge along that row; negative when the long edge is left.
    const int32_t f = toFixed16(wrapSub(e.y1, e.y0)) / e.height;
    const int32_t w = wrapSub(wrapMul(f, wrapSub(e.x2, e.x0)), toFixed16(wrapSub(e.x1, e.x0)));
    if (w == 0) return std::nullopt;
    const bool longIsLeft = w < 0;
    const float perW = 65536.0f / static_cast<float>(w);
    const auto pixelStep = [&](const CornerDeltas& d) {
      return TruncToInt32(static_cast<float>(wrapSub(wrapMul(f, d.e2), toFixed16(d.e1))) * perW);
    };
    return AffineSpans{tables, longIsLeft, affineAttributes<M>(c, e.height, longIsLeft, pixelStep)};
  }

  void paint(uint8_t* first, ptrdiff_t step, int32_t count) {
    Clut8Values v = attributes.row;
    paintRun<M>(first, step, count, v, attributes.pixelStep, tables);
  }

  void nextRow() { stepRow<M>(attributes); }
};

// 1/z and the texture coordinates divided by z (scaled to 16.16): the quantities that change
// linearly across the screen in a perspective projection.
struct Perspective {
  float q;
  float u;
  float v;

  Perspective& operator+=(const Perspective& d) {
    q += d.q;
    u += d.u;
    v += d.v;
    return *this;
  }
};

// Spans cut into sub-spans of 2^n pixels: the texture coordinates (and the depth, with fog) are
// divided out exactly at each sub-span's far end and stepped linearly in between; the other
// attributes are affine as in AffineSpans.
template <class M>
struct PerspectiveSpans {
  Clut8Tables tables;
  bool longIsLeft;
  AffineAttributes attributes;
  uint32_t shift;
  Perspective row;
  Perspective rowStep;
  Perspective subSpanStep;  // signed for the direction spans are painted in

  static std::optional<PerspectiveSpans> setUp(const SortedCorners& c, const IntegerEdges& e,
                                               const ObjectEntity& owner,
                                               const Clut8Tables& tables) {
    const float t = static_cast<float>(wrapSub(e.y1, e.y0)) / static_cast<float>(e.height);
    const float wf = t * static_cast<float>(wrapSub(e.x2, e.x0)) -
                     static_cast<float>(wrapSub(e.x1, e.x0));
    if (wf == 0.0f) return std::nullopt;
    const bool longIsLeft = wf < 0.0f;
    const uint32_t shift = std::min(owner.PrsShift, kMaxPrsShift);
    const float subSpan = static_cast<float>(1u << shift);
    const auto corner = [](const Vertex& v) {
      const float q = 1.0f / v.CamPos[2];
      return Perspective{q, v.TexRow * q * 65536.0f, v.TexCol * q * 65536.0f};
    };
    const Perspective p0 = corner(*c.v0), p1 = corner(*c.v1), p2 = corner(*c.v2);
    const float height = static_cast<float>(e.height);
    const auto steps = [&](float a0, float a1, float a2, float& rowStep, float& subSpanStep) {
      rowStep = (a2 - a0) / height;
      const float perPixel = (t * (a2 - a0) - (a1 - a0)) / wf;
      subSpanStep = longIsLeft ? perPixel * subSpan : -(perPixel * subSpan);
    };
    PerspectiveSpans s{tables, longIsLeft, {}, shift, p0, {}, {}};
    steps(p0.q, p1.q, p2.q, s.rowStep.q, s.subSpanStep.q);
    steps(p0.u, p1.u, p2.u, s.rowStep.u, s.subSpanStep.u);
    steps(p0.v, p1.v, p2.v, s.rowStep.v, s.subSpanStep.v);
    const auto pixelStep = [&](const CornerDeltas& d) {
      return TruncToInt32(
          (t * static_cast<float>(d.e2) - static_cast<float>(d.e1)) * 65536.0f / wf);
    };
    s.attributes = affineAttributes<M>(c, e.height, longIsLeft, pixelStep);
    return s;
  }

  // Texture coordinates (and depth) in 16.16 at a point of the span: one division for 1/q.
  static void divide(const Perspective& p, Clut8Values& v) {
    const float z = 1.0f / p.q;
    v[kTexRow] = TruncToInt32(p.u * z);
    v[kTexCol] = TruncToInt32(p.v * z);
    if constexpr (M::kFog) v[kDepth] = TruncToInt32(65536.0f * z);
  }

  void paint(uint8_t* first, ptrdiff_t step, int32_t count) {
    Clut8Values v = attributes.row;
    Clut8Values increments = attributes.pixelStep;
    Perspective p = row;
    divide(p, v);
    const int32_t subSpan = int32_t{1} << shift;
    for (int32_t remaining = count; remaining > 0; remaining -= subSpan) {
      p += subSpanStep;
      Clut8Values end{};
      divide(p, end);
      // Increments aim from where the coordinates stand now at the exact values one full
      // sub-span on; the last, shorter sub-span keeps the full-length increments.
      forEachInterpolated<M>([&](auto attribute) {
        if constexpr (M::perspective(attribute)) {
          increments[attribute] = wrapSub(end[attribute], v[attribute]) >> shift;
        }
      });
      const int32_t pixels = std::min(subSpan, remaining);
      paintRun<M>(first, step, pixels, v, increments, tables);
      first += pixels * step;
    }
  }

  void nextRow() {
    stepRow<M>(attributes);
    row += rowStep;
  }
};

// Walks the face's rows and paints each row's span from its long-edge end. Opaque members fill
// left .. right; transparent ones left .. right - 1, so the pixels on an edge shared by two
// transparent faces are blended once.
template <class M, class Spans>
void paintFace(const IntegerEdges& e, Spans& spans) {
  uint8_t* const buffer = XELK_Chunky8;
  const ptrdiff_t stride = XELK_ChunkyWidth;
  const bool longIsLeft = spans.longIsLeft;
  const ptrdiff_t step = longIsLeft ? 1 : -1;
  walkRows<M::kTrn>(e, longIsLeft, [&](int32_t y, int32_t left, int32_t right) {
    const int32_t count = wrapSub(right, left) + (M::kTrn ? 0 : 1);
    if (count > 0) {
      const int32_t first = longIsLeft ? left : left + count - 1;
      spans.paint(buffer + y * stride + first, step, count);
    }
    spans.nextRow();
  });
}

template <uint32_t Effects>
void drawFace(Face* face) {
  using M = Clut8Member<Effects>;
  using Spans = std::conditional_t<M::kPrs, PerspectiveSpans<M>, AffineSpans<M>>;
  const auto& owner = *static_cast<const ObjectEntity*>(face->Owner);
  Clut8Tables tables;
  if (!gatherClut8Tables<M>(owner, tables)) return;
  const SortedCorners corners = sortByScreenY(*face);
  const std::optional<IntegerEdges> edges = integerEdges(corners);
  if (!edges) return;
  std::optional<Spans> spans = Spans::setUp(corners, *edges, owner, tables);
  if (spans) paintFace<M>(*edges, *spans);
}

}  // namespace clut8
