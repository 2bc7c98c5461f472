// Poses of entities and of the camera from transform matrices, the way the engine builds its
// matrices back from them: row vectors, scale first, then bank, pitch and heading, then the
// position (and for the camera the view from its world place).
#pragma once

#include <array>

namespace xelk::tools {

// 4 × 4, row-major, used with row vectors (p' = p × M, the translation in the fourth row).
using Matrix4 = std::array<std::array<double, 4>, 4>;

// An entity's Position, Rotation (heading, pitch, bank in degrees) and Scale.
struct Pose {
  std::array<float, 3> position{}, rotation{}, scale{1, 1, 1};
};

Matrix4 identityMatrix4();
// a × b: a applied first.
Matrix4 product(const Matrix4& a, const Matrix4& b);

// The pose whose entity matrix is `local`, as near as the engine's form can come: shear is
// lost; a mirroring matrix gets a negative x scale.
Pose entityPose(const Matrix4& local);

// The entity matrix of a pose (pivot 0): S(scale) × B(−bank) × P(−pitch) × H(heading) ×
// T(position).
Matrix4 entityMatrix(const Pose& pose);

// The camera pose whose view is the inverse of `cameraToWorld` (a rotation and a translation:
// the camera's x right, y down and z forward, in world coordinates). Its scale is 1.
Pose cameraPose(const Matrix4& cameraToWorld);

// The camera-to-world matrix of a camera pose: the inverse of T(−position) × H(heading) ×
// P(−pitch) × B(−bank).
Matrix4 cameraMatrix(const Pose& pose);

// `angle` (degrees) moved by whole turns to lie within half a turn of `previous`, so that keys
// interpolated linearly turn the short way.
float nearestTurn(float previous, float angle);

}  // namespace xelk::tools
