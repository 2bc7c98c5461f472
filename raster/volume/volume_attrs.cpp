// XELK_SetVolumeAttrsA: the volume's attributes from a tag list, the maps and slice stacks
// rebuilt as they change, and fresh noise in the transparency map.
#include <bit>
#include <cstdlib>
#include <cstring>

#include "numeric/fixed_point.h"
#include "raster/volume/slice_stacks.h"
#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/memory.h"
#include "xelk/volume.h"

namespace {

// Every slice coordinate is a 16.16 word, so an axis may have at most 32768 voxels; X·Y up to
// 65,536 keeps every addressing shift at 0 or above. Together they keep X·Y·Z, the slice
// offsets and the masks within 2^31. 0 is allowed: that stack stays empty.
constexpr uint32_t kMaxAxisVoxels = 32768;
constexpr uint64_t kMaxCrossSection = 65536;

bool addressable(const uint32_t res[3]) {
  for (int axis = 0; axis < 3; ++axis) {
    if (res[axis] > kMaxAxisVoxels || (res[axis] != 0 && !std::has_single_bit(res[axis]))) {
      return false;
    }
  }
  return uint64_t{res[0]} * res[1] <= kMaxCrossSection;
}

// The byte of 0xTTRRGGBB at `shift` replaced by the tag's data, which must lie in 0..255.
uint32_t withByte(uint32_t colour, uint32_t shift, uintptr_t data) {
  return (colour & ~(0xFFu << shift)) | static_cast<uint32_t>(data) << shift;
}

float floatOf(uintptr_t data) {
  const auto bits = static_cast<uint32_t>(data);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// What the tags ask for, looked up in a fixed order whatever their order in the list.
struct VolumeRequest {
  uint32_t found = 0;
  bool sizeFound = false;
  float size[3];
  uint32_t res[3];
  uint32_t colour;
  bool colourMap;
  bool transMap;

  VolumeRequest(const VolumeEntity& volume, const TagItem* tags)
      : size{volume.VolumeSize[0], volume.VolumeSize[1], volume.VolumeSize[2]},
        res{volume.VolumeRes[0], volume.VolumeRes[1], volume.VolumeRes[2]},
        colour(volume.VolumeColor),
        colourMap((volume.VolumeFlags & VFColorMap) != 0),
        transMap((volume.VolumeFlags & VFTransMap) != 0) {
    const auto take = [&](uint32_t tag, auto apply) {
      if (const TagItem* item = FindTagItem(tag, tags)) {
        ++found;
        apply(item->ti_Data);
      }
    };
    const uint32_t sizeTags[3] = {XELKT_VolumeSizeX, XELKT_VolumeSizeY, XELKT_VolumeSizeZ};
    const uint32_t resTags[3] = {XELKT_VolumeResX, XELKT_VolumeResY, XELKT_VolumeResZ};
    for (int axis = 0; axis < 3; ++axis) {
      take(sizeTags[axis], [&](uintptr_t d) {
        size[axis] = floatOf(d);
        sizeFound = true;
      });
    }
    for (int axis = 0; axis < 3; ++axis) {
      take(resTags[axis], [&](uintptr_t d) { res[axis] = static_cast<uint32_t>(d); });
    }
    take(XELKT_VolumeColor, [&](uintptr_t d) { colour = static_cast<uint32_t>(d); });
    take(XELKT_VolumeTrans, [&](uintptr_t d) { colour = withByte(colour, 24, d); });
    take(XELKT_VolumeRed, [&](uintptr_t d) { colour = withByte(colour, 16, d); });
    take(XELKT_VolumeGreen, [&](uintptr_t d) { colour = withByte(colour, 8, d); });
    take(XELKT_VolumeBlue, [&](uintptr_t d) { colour = withByte(colour, 0, d); });
    take(XELKT_VolumeColorMap, [&](uintptr_t d) { colourMap = (d & 0xFFFF) != 0; });
    take(XELKT_VolumeTransMap, [&](uintptr_t d) { transMap = (d & 0xFFFF) != 0; });
  }

  // Same resolutions, both maps requested now and before: the maps and stacks can stay.
  bool keepsStacks(const VolumeEntity& volume) const {
    const uint32_t bothMaps = VFColorMap | VFTransMap;
    return res[0] == volume.VolumeRes[0] && res[1] == volume.VolumeRes[1] &&
           res[2] == volume.VolumeRes[2] && colourMap && transMap &&
           (volume.VolumeFlags & bothMaps) == bothMaps;
  }
};

// The maps and all three stacks for the request's resolutions.
void rebuild(VolumeEntity& volume, const VolumeRequest& request) {
  XELK_free(volume.VolumeColorMap);
  XELK_free(volume.VolumeTransMap);
  volume.VolumeColorMap = nullptr;
  volume.VolumeTransMap = nullptr;
  const size_t voxels = size_t{request.res[0]} * request.res[1] * request.res[2];
  if (voxels != 0) {
    if (request.colourMap) volume.VolumeColorMap = XELK_calloc(voxels, XELK_PixelSize);
    if (request.transMap) volume.VolumeTransMap = static_cast<uint8_t*>(XELK_malloc(voxels));
  }
  for (uint32_t stack = 0; stack < 3; ++stack) buildSliceStack(volume, stack, request.res);
  for (int axis = 0; axis < 3; ++axis) volume.VolumeRes[axis] = request.res[axis];
  volume.VolumeFlags = (request.colourMap ? uint32_t{VFColorMap} : 0u) |
                       (request.transMap ? uint32_t{VFTransMap} : 0u);
}

// Noise of the runtime's rand, in the map's own order (x fastest, then y, then z), scaled by
// y / Y and by T in single precision: row y = 0 is clear, and every voxel stays below T.
void fillTransMap(VolumeEntity& volume) {
  const uint32_t x = volume.VolumeRes[0], y = volume.VolumeRes[1], z = volume.VolumeRes[2];
  const float t = static_cast<float>(volume.VolumeColor >> 24);
  const float rows = static_cast<float>(y);
  uint8_t* voxel = volume.VolumeTransMap;
  for (uint32_t k = 0; k < z; ++k) {
    for (uint32_t j = 0; j < y; ++j) {
      const float height = static_cast<float>(j) * 0x1p-31f;
      for (uint32_t i = 0; i < x; ++i) {
        const auto r = static_cast<float>(std::rand());
        *voxel++ = static_cast<uint8_t>(truncToInt32(r * height / rows * t));
      }
    }
  }
}

}  // namespace

uint32_t XELK_SetVolumeAttrsA(Entity* entity, const TagItem* tags) {
  if (entity == nullptr || entity->Kind != XELK_KindVolume) return 0;
  auto& volume = static_cast<VolumeEntity&>(*entity);
  const VolumeRequest request(volume, tags);
  if (!addressable(request.res)) return 0;
  for (int axis = 0; axis < 3; ++axis) volume.VolumeSize[axis] = request.size[axis];
  volume.VolumeColor = request.colour;
  const bool rebuilt = !request.keepsStacks(volume);
  if (rebuilt) rebuild(volume, request);
  if (request.sizeFound || rebuilt) placeSliceCorners(volume);
  volume.SurfaceFlags = SFVolume | SFTwoSided;
  if (volume.VolumeTransMap != nullptr) {
    fillTransMap(volume);
    volume.VolumeFlags |= VFTransMap;
  }
  return request.found;
}

uint32_t XELK_GetVolumeAttrsA(Entity* /*entity*/, const TagItem* /*tags*/) { return 0; }
