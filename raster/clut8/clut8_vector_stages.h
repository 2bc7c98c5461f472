// The CLUT8 faces in AVX-512 lanes (clut8_face_rows.h) for the members of one pen or one
// 256-entry row (the Gouraud row of the flat colour, the flat transparency table): the row is
// held in four registers and looked up with byte permutes, L::kCount pixels at a time; a flat
// face's spans are masked stores. Written over the lanes type and included only by the source
// compiled for AVX-512 (raster/simd/vector_spans.h).
#pragma once

#include <cstdint>
#include <type_traits>

#include "raster/clut8/clut8_face_rows.h"
#include "raster/clut8/clut8_member_traits.h"
#include "raster/clut8/clut8_stages.h"
#include "raster/core/integer_edges.h"
#include "raster/core/interpolants.h"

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

// The face's rows as paintIntegerFace walks them, the long edge on the left or right: span(p,
// count, light, lightStep) for each row of the band with pixels, from its leftmost pixel with
// the Gouraud intensity there and its step to the right.
template <class M, bool LongIsLeft, class Span>
[[gnu::always_inline]] inline void walkFace(const Clut8FaceRows& f, Span&& span) {
  int32_t light = f.light;
  walkIntegerRows<M::kTrn, LongIsLeft ? LongEdge::Left : LongEdge::Right>(
      *f.edges, LongIsLeft,
      [&](int32_t y, int32_t left, int32_t right) {
        const int32_t count = wrapSub(right, left) + (M::kTrn ? 0 : 1);
        if (count > 0 && f.band.contains(y)) {
          uint8_t* const leftmost = f.buffer + y * f.stride + left;
          if constexpr (LongIsLeft) {
            span(leftmost, count, light, f.lightPixelStep);
          } else {
            span(leftmost, count, wrapAdd(light, wrapMul(count - 1, f.lightPixelStep)),
                 wrapNeg(f.lightPixelStep));
          }
        }
        if constexpr (M::kGur) light = wrapAdd(light, f.lightRowStep);
      },
      f.band.end);
}

}  // namespace clut8_lanes

template <class L, class M>
void Clut8VectorFace<L, M>::paint(const Clut8Tables& t, const Clut8FaceRows& f) {
  const auto rows = [&](auto&& span) {
    if (f.longIsLeft) {
      clut8_lanes::walkFace<M, true>(f, span);
    } else {
      clut8_lanes::walkFace<M, false>(f, span);
    }
  };
  if constexpr (M::kConstantPen) {
    const auto pen = static_cast<uint8_t>(t.pen);
    rows([&](uint8_t* p, int32_t count, int32_t, int32_t) {
      for (; count > L::kFillBytes; count -= L::kFillBytes, p += L::kFillBytes) {
        L::fillBytes(p, pen, L::kFillBytes);
      }
      L::fillBytes(p, pen, count);
    });
  } else {
    const typename L::ByteRow row = L::byteRow(M::kGur ? t.shade + (t.pen << 8) : t.trans);
    rows([&](uint8_t* p, int32_t count, int32_t light, int32_t lightStep) {
      if (M::kGur && !staysInside(light, lightStep, count, 255)) {
        clut8_lanes::paintRow<L, M, true>(row, p, count, light, lightStep);
      } else {
        clut8_lanes::paintRow<L, M, false>(row, p, count, light, lightStep);
      }
    });
  }
}

#define XELK_INSTANTIATE_CLUT8_VECTOR_FACE(name) \
  template struct Clut8VectorFace<Lanes, Clut8Member<clut8EffectsOfName(#name)>>;
