// The three slice stacks of a volume: their arrays, their corners in the box and in voxels, and
// the voxel addressing of the stack in use. Stack x has X slices across the x axis, and so on;
// slice k is the quad of vertices 4k .. 4k + 3, faces 2k (corners 0, 1, 2) and 2k + 1 (0, 2, 3).
#pragma once

#include <cstdint>

#include "xelk/entity.h"

// The axes of a stack's slice corners: the row axis and the column axis of its voxels.
struct StackAxes {
  uint32_t along;  // the axis the slices are stacked on
  uint32_t row;    // TexRow runs along this axis
  uint32_t col;    // TexCol runs along this one
};

inline constexpr StackAxes kStackAxes[3] = {
    {0, 1, 2},  // x: rows along y, columns along z
    {1, 2, 0},  // y: rows along z, columns along x
    {2, 1, 0},  // z: rows along y, columns along x
};

// Frees the stack's arrays, then for N = res[stack] slices (N > 0) allocates 4N vertices and 2N faces with
// their corners, owner and slice offsets (from the resolutions `res`) linked; a failed allocation leaves the stack without
// both arrays. VolumeLog2 and VolumeMask of the axis follow N (0 and 0 for an empty stack).
void buildSliceStack(VolumeEntity& volume, uint32_t stack, const uint32_t res[3]);
// Positions and voxel coordinates of every corner of every stack that has vertices, from the
// current sizes and resolutions.
void placeSliceCorners(VolumeEntity& volume);
