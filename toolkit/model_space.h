// SPDX-License-Identifier: GPL-2.0-or-later
// Assimp's space in the engine's. Assimp's has y up and the camera looking down −z; the
// engine's has y down and the camera looking down +z: the same space turned half a turn about
// x, (x, y, z) → (x, −y, −z), so nothing is mirrored and faces keep their winding.
#pragma once

#include <assimp/matrix4x4.h>
#include <assimp/vector3.h>

#include <array>

#include "toolkit/model_pose.h"

namespace xelk::tools {

using Point = std::array<double, 3>;

// A point (or a direction) of assimp's space, lengths times `scale`.
Point enginePoint(const aiVector3D& v, double scale);

// A transform of assimp's (column vectors) as the engine's matrix (row vectors), its
// translation times `scale`.
Matrix4 engineMatrix(const aiMatrix4x4& a, double scale);

}  // namespace xelk::tools
