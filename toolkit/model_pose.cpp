#include "toolkit/model_pose.h"

#include <cmath>

namespace xelk::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;

// The engine's elementary rotations (row vectors), angles in radians.
Matrix4 heading(double a) {
  Matrix4 m = identityMatrix4();
  m[0][0] = std::cos(a), m[0][2] = -std::sin(a), m[2][0] = std::sin(a), m[2][2] = std::cos(a);
  return m;
}
Matrix4 pitch(double a) {
  Matrix4 m = identityMatrix4();
  m[1][1] = std::cos(a), m[1][2] = std::sin(a), m[2][1] = -std::sin(a), m[2][2] = std::cos(a);
  return m;
}
Matrix4 bank(double a) {
  Matrix4 m = identityMatrix4();
  m[0][0] = std::cos(a), m[0][1] = std::sin(a), m[1][0] = -std::sin(a), m[1][1] = std::cos(a);
  return m;
}
Matrix4 translation(const std::array<float, 3>& t) {
  Matrix4 m = identityMatrix4();
  for (int i = 0; i < 3; ++i) m[3][i] = t[i];
  return m;
}

// Heading, pitch and bank in degrees of a rotation R = B(−bank) × P(−pitch) × H(heading),
// whose bottom row is (cos p sin h, sin p, cos p cos h) and middle column (−sin b cos p,
// cos b cos p, sin p).
std::array<float, 3> anglesOf(const double r[3][3]) {
  const double sinPitch = std::fmax(-1.0, std::fmin(1.0, r[2][1]));
  const double p = std::asin(sinPitch);
  double h, b;
  if (std::fabs(sinPitch) < 0.9999999) {
    h = std::atan2(r[2][0], r[2][2]);
    b = std::atan2(-r[0][1], r[1][1]);
  } else {  // looking straight along y: heading and bank turn about the same axis
    b = 0.0;
    h = std::atan2(-r[0][2], r[0][0]);
  }
  return {float(h * kDegrees), float(p * kDegrees), float(b * kDegrees)};
}

}  // namespace

Matrix4 identityMatrix4() {
  Matrix4 m{};
  for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
  return m;
}

Matrix4 product(const Matrix4& a, const Matrix4& b) {
  Matrix4 m{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) m[i][j] += a[i][k] * b[k][j];
    }
  }
  return m;
}

Pose entityPose(const Matrix4& local) {
  Pose pose;
  double r[3][3];
  for (int i = 0; i < 3; ++i) {
    const double length = std::sqrt(local[i][0] * local[i][0] + local[i][1] * local[i][1] +
                                    local[i][2] * local[i][2]);
    pose.scale[i] = float(length);
    for (int j = 0; j < 3; ++j)
      r[i][j] = length > 0.0 ? local[i][j] / length : (i == j ? 1.0 : 0.0);
    pose.position[i] = float(local[3][i]);
  }
  const double determinant = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                             r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                             r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
  if (determinant < 0.0) {
    pose.scale[0] = -pose.scale[0];
    for (double& value : r[0]) value = -value;
  }
  pose.rotation = anglesOf(r);
  return pose;
}

Matrix4 entityMatrix(const Pose& pose) {
  Matrix4 m = identityMatrix4();
  for (int i = 0; i < 3; ++i) m[i][i] = pose.scale[i];
  for (const Matrix4& step :
       {bank(-pose.rotation[2] / kDegrees), pitch(-pose.rotation[1] / kDegrees),
        heading(pose.rotation[0] / kDegrees), translation(pose.position)}) {
    m = product(m, step);
  }
  return m;
}

// The view's rotation H(h) × P(−p) × B(−b) is the transpose of the camera-to-world rotation,
// which therefore has the entity form with every angle negated.
Pose cameraPose(const Matrix4& cameraToWorld) {
  Pose pose = entityPose(cameraToWorld);
  for (float& angle : pose.rotation) angle = -angle;
  pose.scale = {1, 1, 1};
  return pose;
}

Matrix4 cameraMatrix(const Pose& pose) {
  Pose negated = pose;
  for (float& angle : negated.rotation) angle = -angle;
  negated.scale = {1, 1, 1};
  return entityMatrix(negated);
}

float nearestTurn(float previous, float angle) {
  return angle + float(360.0 * std::round((previous - angle) / 360.0));
}

}  // namespace xelk::tools
