// The stack a frame draws and the voxel addressing that goes with it.
#include <cmath>

#include "xelk/entity.h"
#include "xelk/volume.h"

uint32_t chooseVolumeStack(const VolumeEntity& volume) {
  const float a = std::fabs(volume.Matrix[0][2]);
  const float b = std::fabs(volume.Matrix[1][2]);
  const float c = std::fabs(volume.Matrix[2][2]);
  if (a > b && a > c) return XELK_VolumeStackX;
  return b > c ? XELK_VolumeStackY : XELK_VolumeStackZ;
}

// A 16.16 coordinate shifted right by RowShift and masked by RowMask is its whole voxel index,
// wrapped to the row axis, times that axis's stride in the map; the same for columns.
void useVolumeStack(VolumeEntity& volume, uint32_t stack) {
  const uint32_t lx = volume.VolumeLog2[0], ly = volume.VolumeLog2[1];
  const uint32_t* mask = volume.VolumeMask;
  const bool built = volume.SliceVertices[stack] != nullptr;
  const uint32_t slices = built ? volume.VolumeRes[stack] : 0;
  volume.VertexCount = 4 * slices;
  volume.Vertices = volume.SliceVertices[stack];
  volume.FaceCount = 2 * slices;
  volume.Faces = volume.SliceFaces[stack];
  const uint32_t alongY[2] = {16 - lx, mask[1] << lx};            // rows or columns along y
  const uint32_t alongZ[2] = {16 - lx - ly, mask[2] << (lx + ly)};  // along z
  const uint32_t alongX[2] = {16, mask[0]};                         // along x
  const uint32_t* row = stack == XELK_VolumeStackY ? alongZ : alongY;
  const uint32_t* col = stack == XELK_VolumeStackX ? alongZ : alongX;
  volume.VolumeRowShift = row[0];
  volume.VolumeRowMask = row[1];
  volume.VolumeColShift = col[0];
  volume.VolumeColMask = col[1];
}
