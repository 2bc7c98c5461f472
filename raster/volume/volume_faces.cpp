// The RGB15 volume rasterizers: the RGB15 family's float edge walk and plane gradients, with a
// painter that blends the volume's colour over every covered pixel. The constant variant uses
// one weight, T >> 3; the map variant interpolates the slice's voxel coordinates and filters
// the transparency map between four voxels, with 8-bit weights.
#include <cstdint>
#include <optional>

#include "numeric/fixed_point.h"
#include "raster/core/float_edges.h"
#include "raster/core/plane_gradients.h"
#include "raster/core/span_painter.h"
#include "raster/core/vertex_sort.h"
#include "raster/rgb15/rgb15_face.h"
#include "raster/rgb15/rgb15_member_traits.h"
#include "raster/rgb15/rgb15_pixels.h"
#include "raster/volume/volume_offset.h"
#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/volume.h"

namespace {

using rgb15::kTexCol;
using rgb15::kTexRow;

// The interpolants of a variant: the map variant carries the voxel row and column (TexRow and
// TexCol) affinely, the constant one nothing.
template <bool FromMap>
struct VolumeInterpolants {
  using Interpolant = rgb15::Rgb15Interpolant;
  static constexpr size_t kInterpolantCount = rgb15::kRgb15InterpolantCount;
  static constexpr bool kLitColour = false;
  static constexpr bool interpolates(Interpolant a) { return FromMap && (a == kTexRow || a == kTexCol); }
  static constexpr bool perspective(Interpolant) { return false; }
};

// Two bytes in one word, one in bits 16-23 and one in bits 0-7, each moved from `from` towards
// `to` by weight/256 and floored: from + floor((to - from) · weight / 256), which is
// floor((from · (256 - weight) + to · weight) / 256), so no lane ever borrows from the other.
constexpr uint32_t mixPairs(uint32_t from, uint32_t to, uint32_t weight) {
  return ((from * (256 - weight) + to * weight) >> 8) & 0x00FF00FFu;
}

// The voxel addressing of the slice being drawn.
struct VoxelSampler {
  const uint8_t* voxels;  // the transparency map at the face's slice offset
  uint32_t rowShift, rowMask, colShift, colMask;

  static VoxelSampler of(const VolumeEntity& volume, const Face& face) {
    return {volume.VolumeTransMap + volumeOffsetOf(face), volume.VolumeRowShift,
            volume.VolumeRowMask, volume.VolumeColShift, volume.VolumeColMask};
  }

  // The opacity at 16.16 voxel coordinates (u row, v column), the next row and column wrapping
  // within the map.
  uint32_t opacity(int32_t u, int32_t v) const {
    const uint32_t i0 = static_cast<uint32_t>(u >> rowShift) & rowMask;
    const uint32_t i1 = static_cast<uint32_t>(wrapAdd(u, 0x10000) >> rowShift) & rowMask;
    const uint32_t j0 = static_cast<uint32_t>(v >> colShift) & colMask;
    const uint32_t j1 = static_cast<uint32_t>(wrapAdd(v, 0x10000) >> colShift) & colMask;
    const uint32_t wu = static_cast<uint32_t>(u >> 8) & 0xFFu;
    const uint32_t wv = static_cast<uint32_t>(v >> 8) & 0xFFu;
    const uint32_t firstRow = uint32_t{voxels[i0 + j0]} << 16 | voxels[i0 + j1];
    const uint32_t nextRow = uint32_t{voxels[i1 + j0]} << 16 | voxels[i1 + j1];
    const uint32_t pq = mixPairs(firstRow, nextRow, wu);  // p in bits 16-23, q in bits 0-7
    return mixPairs(pq >> 16, pq & 0xFFu, wv);
  }
};

template <bool FromMap>
struct VolumeSpans {
  using Pixel = uint16_t;
  using Values = InterpolantValues<VolumeInterpolants<FromMap>>;

  bool longIsLeft;
  rgb15::AffineInterpolants<VolumeInterpolants<FromMap>> interpolants;
  uint32_t colour;  // VolumeColor as a pixel, spread
  uint32_t weight;  // the constant variant's
  VoxelSampler sampler;

  void paint(const Span<uint16_t>& span) {
    Values v = interpolants.atSpan(span.prestep);
    uint16_t* pixel = span.first;
    for (int32_t i = 0; i < span.count; ++i, pixel += span.step) {
      uint32_t w = weight;
      if constexpr (FromMap) {
        w = sampler.opacity(v[kTexRow], v[kTexCol]) >> 3;
        v[kTexRow] = wrapAdd(v[kTexRow], interpolants.pixelStep[rgb15::constant<kTexRow>]);
        v[kTexCol] = wrapAdd(v[kTexCol], interpolants.pixelStep[rgb15::constant<kTexCol>]);
      }
      *pixel = rgb15::unspread(rgb15::blendSpread(rgb15::spread(*pixel), colour, w));
    }
  }

  void nextRow() { interpolants.nextRow(); }
};

template <bool FromMap>
void drawSlice(Face* face) {
  static_assert(SpanPainter<VolumeSpans<FromMap>>);
  const auto& volume = *static_cast<const VolumeEntity*>(face->Owner);
  const SortedCorners corners = sortByScreenY(*face);
  std::optional<FloatEdgeWalk<rgb15::kEdgeRules>> walk =
      FloatEdgeWalk<rgb15::kEdgeRules>::setUp(corners);
  if (!walk) return;
  const PlaneGradients plane = PlaneGradients::of(corners);
  if (FromMap && plane.d == 0.0f) return;
  VolumeSpans<FromMap> spans{
      walk->longIsLeft(),
      rgb15::AffineInterpolants<VolumeInterpolants<FromMap>>::setUp(corners, plane,
                                                                    walk->longIsLeft(), 0),
      rgb15::spread(rgb15::pixelOfColour(volume.VolumeColor)), (volume.VolumeColor >> 24) >> 3,
      FromMap ? VoxelSampler::of(volume, *face) : VoxelSampler{}};
  paintFloatFace(*walk, spans, XELK_Chunky16, XELK_ChunkyWidth);
}

}  // namespace

void XELK_RGB15VolFace(Face* face) {
  const auto& volume = *static_cast<const VolumeEntity*>(face->Owner);
  if ((volume.VolumeFlags & VFTransMap) != 0 && volume.VolumeTransMap != nullptr) {
    XELK_RGB15VolFace_COLORCONST_TRANSMAP(face);
  } else {
    XELK_RGB15VolFace_COLORCONST_TRANSCONST(face);
  }
}

[[gnu::flatten]] void XELK_RGB15VolFace_COLORCONST_TRANSCONST(Face* face) { drawSlice<false>(face); }

[[gnu::flatten]] void XELK_RGB15VolFace_COLORCONST_TRANSMAP(Face* face) { drawSlice<true>(face); }
