// The CLUT8 rasterizer family, written once. A member is drawFace<Effects> for its render type
// bits: the integer edge walk of the rasterizer core drives one of two span painters, the
// affine one or the perspective one that divides once per sub-span of 2^PrsShift pixels, and
// both paint through the member's per-pixel stages (clut8_stages.h). Everything that depends on
// the effect bits is resolved while compiling, so a member's inner loop holds only its own
// stages.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "numeric/fixed_point.h"
#include "raster/clut8/clut8_face_rows.h"
#include "raster/clut8/clut8_face_tables.h"
#include "raster/clut8/clut8_member_traits.h"
#include "raster/clut8/clut8_stages.h"
#include "raster/core/integer_edges.h"
#include "raster/core/interpolants.h"
#include "raster/core/perspective_sub_spans.h"
#include "raster/core/span_painter.h"
#include "raster/core/vertex_sort.h"
#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/fog.h"
#include "xelk/mesh.h"

namespace clut8 {

// A corner's value of a float interpolant. A 16.16 depth in 32 bits holds 0 .. 32767, the range
// of the fog level table: a corner depth beyond it is taken at the table's end, where its 16.16
// value would otherwise wrap round to a near depth and leave a far face unfogged.
inline float cornerValue(const Vertex& v, Clut8Interpolant a) {
  switch (a) {
    case kTexRow: return v.TexRow;
    case kTexCol: return v.TexCol;
    case kEnvRow: return v.EnvRow;
    case kEnvCol: return v.EnvCol;
    default: return std::clamp(v.CamPos[2], 0.0f, static_cast<float>(kFogDepths - 1));
  }
}

// An interpolant's start value s and its differences from the top corner: E1 at the middle
// corner, E2 at the bottom one, whole numbers. Float values are truncated; Light is a whole word.
struct CornerDeltas {
  int32_t start;
  int32_t e1;
  int32_t e2;
};

template <Clut8Interpolant A>
CornerDeltas cornerDeltas(const SortedCorners& c) {
  if constexpr (A == kLight) {
    const int32_t s = c.v0->Light;
    return {s, wrapSub(c.v1->Light, s), wrapSub(c.v2->Light, s)};
  } else {
    const int32_t s = truncFloatToInt32(cornerValue(*c.v0, A));
    return {s, wrapSub(truncFloatToInt32(cornerValue(*c.v1, A)), s),
            truncFloatToInt32(cornerValue(*c.v2, A) - static_cast<float>(s))};
  }
}

// The affinely interpolated values of a member: their 16.16 values where the current row meets
// the long edge, their steps from row to row down the long edge, and their steps from pixel to
// pixel along a span, already signed for the direction spans are painted in.
template <class M>
struct AffineInterpolants {
  InterpolantValues<M> row{};
  InterpolantValues<M> rowStep{};
  InterpolantValues<M> pixelStep{};
};

// pixelStep(deltas) gives the left-to-right per-pixel step of one interpolant.
template <class M, class PixelStep>
AffineInterpolants<M> affineInterpolants(const SortedCorners& c, int32_t height,
                                         bool longIsLeft, PixelStep&& pixelStep) {
  AffineInterpolants<M> a;
  forEachInterpolant<M>([&](auto interpolant) {
    if constexpr (!M::perspective(interpolant)) {
      const CornerDeltas d = cornerDeltas<interpolant>(c);
      a.row[interpolant] = toFixed16(d.start);
      a.rowStep[interpolant] = toFixed16(d.e2) / height + 1;
      const int32_t step = pixelStep(d);
      a.pixelStep[interpolant] = longIsLeft ? step : wrapNeg(step);
    }
  });
  return a;
}

template <class M>
void stepRow(AffineInterpolants<M>& a) {
  forEachInterpolant<M>([&](auto interpolant) {
    a.row[interpolant] = wrapAdd(a.row[interpolant], a.rowStep[interpolant]);
  });
}

// Spans painted with constant per-pixel steps, taken where the middle row crosses the face.
template <class M>
struct AffineSpans {
  using Pixel = uint8_t;

  Clut8Tables tables;
  bool longIsLeft;
  AffineInterpolants<M> interpolants;

  static std::optional<AffineSpans> setUp(const SortedCorners& c, const IntegerEdges& e,
                                          const ObjectEntity&, const Clut8Tables& tables) {
    const MiddleRow middle = middleRow(e);
    if (middle.w == 0) return std::nullopt;
    return AffineSpans{tables, middle.w < 0, interpolantsAt(c, e, middle)};
  }

  // The interpolants of a face of some width, their per-pixel steps taken along the middle row.
  static AffineInterpolants<M> interpolantsAt(const SortedCorners& c, const IntegerEdges& e,
                                              const MiddleRow& middle) {
    const float perW = 65536.0f / static_cast<float>(middle.w);
    const auto pixelStep = [&](const CornerDeltas& d) {
      return truncFloatToInt32(
          static_cast<float>(wrapSub(wrapMul(middle.f, d.e2), toFixed16(d.e1))) * perW);
    };
    return affineInterpolants<M>(c, e.height, middle.w < 0, pixelStep);
  }

  void paint(const Span<uint8_t>& span) {
    InterpolantValues<M> v = interpolants.row;
    paintRun<M>(span.first, span.step, span.count, v, interpolants.pixelStep, tables);
  }

  void nextRow() { stepRow<M>(interpolants); }
};

// Spans cut into sub-spans of 2^n pixels: the texture coordinates (and the depth, with fog) are
// divided out exactly at each sub-span's far end and stepped linearly in between; the other
// interpolants are affine as in AffineSpans.
template <class M>
struct PerspectiveSpans {
  using Pixel = uint8_t;

  Clut8Tables tables;
  bool longIsLeft;
  AffineInterpolants<M> interpolants;
  uint32_t shift;
  PerspectivePoint row;
  PerspectivePoint rowStep;
  PerspectivePoint subSpanStep;  // signed for the direction spans are painted in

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
      return PerspectivePoint{q, v.TexRow * q * 65536.0f, v.TexCol * q * 65536.0f};
    };
    const PerspectivePoint p0 = corner(*c.v0), p1 = corner(*c.v1), p2 = corner(*c.v2);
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
      return truncFloatToInt32(
          (t * static_cast<float>(d.e2) - static_cast<float>(d.e1)) * 65536.0f / wf);
    };
    s.interpolants = affineInterpolants<M>(c, e.height, longIsLeft, pixelStep);
    return s;
  }

  // Texture coordinates (and depth) in 16.16 at a point of the span: one division for 1/q.
  static void divide(const PerspectivePoint& p, InterpolantValues<M>& v) {
    const float z = 1.0f / p.q;
    v[kTexRow] = truncFloatToInt32(p.u * z);
    v[kTexCol] = truncFloatToInt32(p.v * z);
    if constexpr (M::kFog) v[kDepth] = truncFloatToInt32(65536.0f * z);
  }

  void paint(const Span<uint8_t>& span) {
    InterpolantValues<M> v = interpolants.row;
    InterpolantValues<M> increments = interpolants.pixelStep;
    uint8_t* first = span.first;
    paintSubSpans<M>(span.count, shift, row, subSpanStep, v, increments, divide,
                     [&](int32_t pixels, const InterpolantValues<M>& stepped) {
                       paintRun<M>(first, span.step, pixels, v, stepped, tables);
                       first += pixels * span.step;
                     });
  }

  void nextRow() {
    stepRow<M>(interpolants);
    row += rowStep;
  }
};

// A textured Gouraud face drawn with the set-up and walk of drawFace, in AVX-512 lanes where its
// texture row changes slowly along its spans (else by the scalar loop), when its corners lie at
// least kClut8TexturedLanesWidth pixels apart across the view (narrower faces have spans too
// short for the lanes to gain on the scalar loop); false for a narrower face, left to the
// member. Not inlined into the member: the member's own code then stays as it was (with the
// test inlined, its narrow faces were 3 to 12 % slower).
template <class M>
[[gnu::noinline]] bool drawTexturedFaceInLanes(Face* face) {
  const float x0 = face->Vert[0]->ScreenX, x1 = face->Vert[1]->ScreenX;
  const float x2 = face->Vert[2]->ScreenX;
  if (std::max({x0, x1, x2}) - std::min({x0, x1, x2}) < float{kClut8TexturedLanesWidth}) {
    return false;
  }
  const auto& owner = *static_cast<const ObjectEntity*>(face->Owner);
  Clut8Tables tables;
  if (!gatherClut8Tables<M>(owner, tables)) return true;
  const SortedCorners corners = sortByScreenY(*face);
  const std::optional<IntegerEdges> edges = integerEdges(corners);
  if (!edges) return true;
  const MiddleRow middle = middleRow(*edges);
  if (middle.w == 0) return true;
  const AffineInterpolants<M> a = AffineSpans<M>::interpolantsAt(corners, *edges, middle);
  if (fewMapRowsPerBlock(a.pixelStep[kTexRow])) {
    Clut8TexturedVectorFace<Avx512Lanes, M>::paint(
        tables,
        {&*edges, middle.w < 0, XELK_Chunky8, XELK_ChunkyWidth, a.row, a.rowStep, a.pixelStep});
  } else {
    AffineSpans<M> spans{tables, middle.w < 0, a};
    paintIntegerFace<M::kTrn>(*edges, spans, XELK_Chunky8, XELK_ChunkyWidth);
  }
  return true;
}

template <uint32_t Effects>
void drawFace(Face* face) {
  using M = Clut8Member<Effects>;
  if constexpr (hasClut8TexturedVectorFace<M>()) {
    if (activeSpanPath() == SpanPath::Avx512 && drawTexturedFaceInLanes<M>(face)) return;
  }
  const auto& owner = *static_cast<const ObjectEntity*>(face->Owner);
  Clut8Tables tables;
  if (!gatherClut8Tables<M>(owner, tables)) return;
  const SortedCorners corners = sortByScreenY(*face);
  if constexpr (hasClut8VectorFace<M>() && !M::kGur) {
    if (activeSpanPath() == SpanPath::Avx512) {
      Clut8VectorFace<Avx512Lanes, M>::draw(tables, corners);
      return;
    }
  }
  const std::optional<IntegerEdges> edges = integerEdges(corners);
  if (!edges) return;
  if constexpr (hasClut8VectorFace<M>() && M::kGur) {
    if (activeSpanPath() == SpanPath::Avx512) {
      // The rows are made from the edges and the middle row alone, with no painter in between:
      // copying one whole would cost stores that the rows' loads then wait for.
      const MiddleRow middle = middleRow(*edges);
      if (middle.w == 0) return;
      const AffineInterpolants<M> a = AffineSpans<M>::interpolantsAt(corners, *edges, middle);
      Clut8VectorFace<Avx512Lanes, M>::paint(
          tables, {&*edges, middle.w < 0, XELK_Chunky8, XELK_ChunkyWidth, a.row[kLight],
                   a.rowStep[kLight], a.pixelStep[kLight]});
      return;
    }
  }
  using Spans = std::conditional_t<M::kPrs, PerspectiveSpans<M>, AffineSpans<M>>;
  static_assert(SpanPainter<Spans>);
  std::optional<Spans> spans = Spans::setUp(corners, *edges, owner, tables);
  if (spans) paintIntegerFace<M::kTrn>(*edges, *spans, XELK_Chunky8, XELK_ChunkyWidth);
}

}  // namespace clut8
