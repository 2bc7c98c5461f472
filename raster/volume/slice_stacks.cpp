#include "raster/volume/slice_stacks.h"

#include <bit>
#include <cstddef>
#include <initializer_list>

#include "raster/volume/volume_offset.h"
#include "xelk/memory.h"
#include "xelk/volume.h"

namespace {

// Corner signs on a stack's (row, column) axes, corners 0 to 3: (-, -), (+, -), (+, +), (-, +)
// in the order of the stack's two free axes as the slice table names them, which for stack x is
// (y, z) and for stacks y and z is (x, ...); the voxel coordinates follow from the same signs.
struct CornerSigns {
  int first, second;
};
inline constexpr CornerSigns kCornerSigns[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

// The stack's two free axes in the order its corners list them.
constexpr void freeAxes(uint32_t stack, uint32_t& first, uint32_t& second) {
  first = stack == XELK_VolumeStackX ? 1 : 0;
  second = stack == XELK_VolumeStackZ ? 1 : 2;
}

// The voxel offset of slice k: k times the stride of the stack's axis in the map.
uint32_t sliceOffset(const uint32_t res[3], uint32_t stack, uint32_t k) {
  switch (stack) {
    case XELK_VolumeStackX: return k;
    case XELK_VolumeStackY: return k * res[0];
    default: return k * res[0] * res[1];
  }
}

// The index of an axis's last voxel; an axis of no voxels puts both ends at 0.
uint32_t lastVoxel(uint32_t res) { return res == 0 ? 0 : res - 1; }

}  // namespace

void buildSliceStack(VolumeEntity& volume, uint32_t stack, const uint32_t res[3]) {
  const uint32_t slices = res[stack];
  XELK_free(volume.SliceVertices[stack]);
  XELK_free(volume.SliceFaces[stack]);
  volume.SliceVertices[stack] = nullptr;
  volume.SliceFaces[stack] = nullptr;
  volume.VolumeLog2[stack] = 0;
  volume.VolumeMask[stack] = 0;
  if (slices == 0) return;
  auto* vertices = static_cast<Vertex*>(XELK_calloc(4 * size_t{slices}, sizeof(Vertex)));
  auto* faces = static_cast<Face*>(XELK_calloc(2 * size_t{slices}, sizeof(Face)));
  if (vertices == nullptr || faces == nullptr) {
    XELK_free(vertices);
    XELK_free(faces);
  } else {
    for (uint32_t k = 0; k < slices; ++k) {
      Vertex* quad = vertices + 4 * size_t{k};
      Face* pair = faces + 2 * size_t{k};
      pair[0].Vert[0] = &quad[0];
      pair[0].Vert[1] = &quad[1];
      pair[0].Vert[2] = &quad[2];
      pair[1].Vert[0] = &quad[0];
      pair[1].Vert[1] = &quad[2];
      pair[1].Vert[2] = &quad[3];
      for (Face* face : {&pair[0], &pair[1]}) {
        face->Owner = &volume;
        setVolumeOffset(*face, sliceOffset(res, stack, k));
      }
    }
    volume.SliceVertices[stack] = vertices;
    volume.SliceFaces[stack] = faces;
  }
  volume.VolumeLog2[stack] = static_cast<uint32_t>(std::countr_zero(slices));
  volume.VolumeMask[stack] = slices - 1;
}

void placeSliceCorners(VolumeEntity& volume) {
  const float* size = volume.VolumeSize;
  const uint32_t* res = volume.VolumeRes;
  for (uint32_t stack = 0; stack < 3; ++stack) {
    Vertex* vertices = volume.SliceVertices[stack];
    if (vertices == nullptr) continue;
    const StackAxes axes = kStackAxes[stack];
    uint32_t first = 0, second = 0;
    freeAxes(stack, first, second);
    const float spacing = size[axes.along] / static_cast<float>(res[axes.along]);
    const float lastRow = static_cast<float>(lastVoxel(res[axes.row]));
    const float lastCol = static_cast<float>(lastVoxel(res[axes.col]));
    for (uint32_t k = 0; k < res[axes.along]; ++k) {
      const float at = spacing * static_cast<float>(k) - size[axes.along] * 0.5f;
      for (uint32_t c = 0; c < 4; ++c) {
        Vertex& v = vertices[4 * size_t{k} + c];
        const CornerSigns signs = kCornerSigns[c];
        v.Position[axes.along] = at;
        v.Position[first] = static_cast<float>(signs.first) * (size[first] * 0.5f);
        v.Position[second] = static_cast<float>(signs.second) * (size[second] * 0.5f);
        const int rowSign = axes.row == first ? signs.first : signs.second;
        const int colSign = axes.col == first ? signs.first : signs.second;
        v.TexRow = rowSign > 0 ? lastRow : 0.0f;
        v.TexCol = colSign > 0 ? lastCol : 0.0f;
      }
    }
  }
}
