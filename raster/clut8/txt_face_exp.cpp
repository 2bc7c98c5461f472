// XELK_CLUT8TxtFace_exp: the plain textured member for textures of any power-of-two size. Unlike
// the rest of the family it keeps sub-pixel positions: the float edge walk of the rasterizer
// core with truncated 16.16 values and spans from the ceiling of either edge, texture gradients
// from the plane through the three corners, every span prestepped to its first pixel. It is also
// the one member that checks its spans against the buffer.
#include <cstddef>
#include <cstdint>

#include "numeric/fixed_point.h"
#include "raster/clut8/txt_face_exp_rows.h"
#include "raster/core/map_shape.h"
#include "raster/core/vertex_sort.h"
#include "raster/simd/vector_spans.h"
#include "xelk/clut8_faces.h"
#include "xelk/entity.h"
#include "xelk/map.h"

namespace {

// Texel index of 16.16 coordinates in a power-of-two map: (row >> (16 - WidthShift)) lands the
// row's integer part WidthShift bits up, i.e. times the width; both masks wrap.
struct PowerOfTwoIndex {
  uint32_t rowShift;
  uint32_t rowMask;
  uint32_t columnMask;

  uint32_t operator()(int32_t row, int32_t column) const {
    return (uint32_t(row >> rowShift) & rowMask) + ((uint32_t(column) >> 16) & columnMask);
  }
};

// The same for a 256 × 256 map, with its shift and masks as constants: row bits 16-23 to 8-15,
// column bits 16-23 to 0-7.
struct Map256Index {
  uint32_t operator()(int32_t row, int32_t column) const {
    return ((uint32_t(row) >> 8) & 0xFF00u) | ((uint32_t(column) >> 16) & 0xFFu);
  }
};

// One span, left to right from its leftmost pixel. Everything the loop reads is a value of its
// own: the byte stores could alias anything reached through a pointer and force it to be
// reloaded per pixel.
template <class Index>
[[gnu::always_inline]] inline void paintTexels(uint8_t* p, int32_t count, int32_t u, int32_t v,
                                               int32_t du, int32_t dv, const uint8_t* texels,
                                               Index index) {
  for (; count > 0; --count) {
    *p++ = texels[index(u, v)];
    u = wrapAdd(u, du);
    v = wrapAdd(v, dv);
  }
}

template <bool LongIsLeft, class Index>
void paintFace(TxtExpWalk& walk, FloatEdge longU, FloatEdge longV, int32_t dudx, int32_t dvdx,
               const uint8_t* texels, Index index) {
  paintTxtExpRows<LongIsLeft>(walk, longU, longV, dudx, dvdx,
                              [&](uint8_t* p, int32_t count, int32_t u, int32_t v) {
                                paintTexels(p, count, u, v, dudx, dvdx, texels, index);
                              });
}

}  // namespace

// Aligned to a cache line, so that where the linker puts it does not move its pixel loop across
// the processor's fetch blocks: placed 16 bytes apart, the same code drew 32-pixel cells 10 to
// 18 % slower.
[[gnu::flatten, gnu::aligned(64)]] void XELK_CLUT8TxtFace_exp(Face* face) {
  const Map* map = static_cast<const ObjectEntity*>(face->Owner)->TxtMap;
  if (!hasPowerOfTwoSides(map)) return;
  // Sorted here, so that the AVX-512 source calls nothing it does not inline.
  const SortedCorners c = sortByScreenY(*face);
  if (map->WidthShift == 8 && map->HeightMask == 255 && activeSpanPath() == SpanPath::Avx512) {
    TxtExp256Face<Avx512Lanes>::draw(c.v0, c.v1, c.v2, static_cast<const uint8_t*>(map->Pixels));
    return;
  }
  setUpTxtExpFace(
      c, [&](TxtExpWalk& walk, FloatEdge longU, FloatEdge longV, int32_t dudx, int32_t dvdx) {
        const auto* texels = static_cast<const uint8_t*>(map->Pixels);
        const auto paint = [&](auto index) {
          if (walk.longIsLeft()) {
            paintFace<true>(walk, longU, longV, dudx, dvdx, texels, index);
          } else {
            paintFace<false>(walk, longU, longV, dudx, dvdx, texels, index);
          }
        };
        if (map->WidthShift == 8 && map->HeightMask == 255) {
          paint(Map256Index{});
        } else {
          paint(PowerOfTwoIndex{16 - map->WidthShift, map->HeightMask << map->WidthShift,
                                map->WidthMask});
        }
      });
}
