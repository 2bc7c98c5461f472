// The CLUT8 faces in AVX-512 lanes (clut8_face_rows.h) for the members of one pen or one
// 256-entry row (the Gouraud row of the flat colour, the flat transparency table): the row is
// held in four registers and looked up with byte permutes, L::kCount pixels at a time; a flat
// face's spans are masked stores. Written over the lanes type and included only by the source
// compiled for AVX-512 (raster/simd/vector_spans.h).
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>

#include "raster/clut8/clut8_face_rows.h"
#include "raster/clut8/clut8_member_traits.h"
#include "raster/clut8/clut8_stages.h"
#include "raster/core/integer_edges.h"
#include "raster/core/interpolants.h"
#include "raster/core/span_painter.h"
#include "scene/band_rows.h"
#include "scene/render_state.h"

namespace clut8_lanes {

template <class L>
using I32 = typename L::I32;

// The integer part, limited to 0 .. last where the run may leave that range (integerIndex).
template <class L, bool Clamp>
[[gnu::always_inline]] inline I32<L> integerIndex(I32<L> value, int32_t last) {
  const I32<L> whole = L::template shiftRightSigned<16>(value);
  if constexpr (Clamp) return L::min(L::max(whole, L::splat(0)), L::splat(last));
  return whole;
}

// A run of a member of one 256-entry row, the row already in registers; light and lightStep
// the Gouraud intensity at the leftmost pixel and its step to the right.
template <class L, class M, bool Clamp>
[[gnu::always_inline]] inline void paintRow(const typename L::ByteRow& row, uint8_t* p,
                                                int32_t count, int32_t light, int32_t lightStep) {
  static_assert(!M::kTxt && !M::kEnv && !M::kFog && (M::kGur != M::kFlatTrn),
                "a member of one 256-entry row");
  I32<L> lights = L::splat(0);
  I32<L> stride = L::splat(0);
  if constexpr (M::kGur) {
    lights = L::ramp(light, lightStep);
    stride = L::splat(static_cast<int32_t>(static_cast<uint32_t>(lightStep) * L::kCount));
  }
  // Gouraud: the row at the intensity; flat transparency: the row at the pen under the pixel.
  const auto block = [&](int32_t n, auto clamp) {
    const I32<L> index =
        M::kGur ? integerIndex<L, decltype(clamp)::value>(lights, 255) : L::loadBytes(p, n);
    L::storeBytes(p, L::lookUp(row, index), n);
  };
  for (; count >= L::kCount; count -= L::kCount, p += L::kCount) {
    block(L::kCount, std::bool_constant<Clamp>{});
    lights = L::add(lights, stride);
  }
  // The lanes past the run's end still look up: clamped, they stay inside the row.
  if (count > 0) block(count, std::true_type{});
}

// The painter of a face's spans in lanes: each span from its leftmost pixel, with the Gouraud
// intensity there and its step to the right, taken from the long edge's end.
template <class L, class M>
struct FacePainter {
  using Pixel = uint8_t;

  const Clut8Tables& tables;
  bool longIsLeft;
  typename L::ByteRow row;  // the member's 256-entry row (not read by a flat face)
  int32_t light;
  int32_t lightRowStep;
  int32_t lightPixelStep;

  // count pixels from p, the leftmost; fromLeft when the long edge is the span's left end.
  [[gnu::always_inline]] void paintFrom(uint8_t* p, int32_t count, bool fromLeft) {
    if constexpr (M::kConstantPen) {
      const auto pen = static_cast<uint8_t>(tables.pen);
      for (; count > L::kFillBytes; count -= L::kFillBytes, p += L::kFillBytes) {
        L::fillBytes(p, pen, L::kFillBytes);
      }
      L::fillBytes(p, pen, count);
    } else {
      const int32_t at = fromLeft ? light : wrapAdd(light, wrapMul(count - 1, lightPixelStep));
      const int32_t step = fromLeft ? lightPixelStep : wrapNeg(lightPixelStep);
      if (M::kGur && !staysInside(at, step, count, 255)) {
        paintRow<L, M, true>(row, p, count, at, step);
      } else {
        paintRow<L, M, false>(row, p, count, at, step);
      }
    }
  }

  [[gnu::always_inline]] void paint(const Span<uint8_t>& span) {
    const bool fromLeft = span.step > 0;
    paintFrom(fromLeft ? span.first : span.first - (span.count - 1), span.count, fromLeft);
  }

  void nextRow() {
    if constexpr (M::kGur) light = wrapAdd(light, lightRowStep);
  }
};

}  // namespace clut8_lanes

// The height from which a transparent face is walked by the row loop made for its side.
inline constexpr int32_t kOneLoopTransparentRows = 16;

// Flattened, as the members are: the walk, its rows and the lanes compiled together.
template <class L, class M>
[[gnu::flatten]] void Clut8VectorFace<L, M>::paint(const Clut8Tables& t, const Clut8FaceRows& f) {
  const uint8_t* const row = M::kConstantPen ? nullptr : M::kGur ? t.shade + (t.pen << 8) : t.trans;
  clut8_lanes::FacePainter<L, M> painter{t,
                                         f.longIsLeft,
                                         row ? L::byteRow(row) : typename L::ByteRow{},
                                         f.light,
                                         f.lightRowStep,
                                         f.lightPixelStep};
  // Walked in one loop for both sides and parts, where a small face's side and the end of its
  // upper part would mispredict. Gouraud faces (whose span starts depend on the side) and
  // transparent faces of many rows measured faster by the walk made for each side.
  if (M::kGur || (M::kTrn && f.edges->height >= kOneLoopTransparentRows)) {
    paintIntegerFace<M::kTrn>(*f.edges, painter, f.buffer, f.stride);
    return;
  }
  const BandRows band = paintedRows();
  walkIntegerRowsBySelects<M::kTrn>(
      *f.edges, f.longIsLeft,
      [&](int32_t y, int32_t left, int32_t right) {
        const int32_t count = wrapSub(right, left) + (M::kTrn ? 0 : 1);
        if (count > 0 && band.contains(y)) {
          painter.paintFrom(f.buffer + y * f.stride + left, count, f.longIsLeft);
        }
        painter.nextRow();
      },
      band.end);
}

template <class L, class M>
[[gnu::flatten]] void Clut8VectorFace<L, M>::draw(const Clut8Tables& t, const SortedCorners& c)
  requires(!M::kGur)
{
  const std::optional<IntegerEdges> edges = integerEdges(c);
  if (!edges) return;
  const MiddleRow middle = middleRow(*edges);
  if (middle.w == 0) return;
  paint(t, {&*edges, middle.w < 0, XELK_Chunky8, XELK_ChunkyWidth, 0, 0, 0});
}

#define XELK_INSTANTIATE_CLUT8_VECTOR_FACE(name) \
  template struct Clut8VectorFace<Lanes, Clut8Member<clut8EffectsOfName(#name)>>;
