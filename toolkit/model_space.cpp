// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/model_space.h"

namespace xelk::tools {

namespace {

constexpr double kTurn[3] = {1, -1, -1};

}  // namespace

Point enginePoint(const aiVector3D& v, double scale) {
  return {v.x * scale, -v.y * scale, -v.z * scale};
}

Matrix4 engineMatrix(const aiMatrix4x4& a, double scale) {
  const double m[3][4] = {{a.a1, a.a2, a.a3, a.a4},
                          {a.b1, a.b2, a.b3, a.b4},
                          {a.c1, a.c2, a.c3, a.c4}};
  Matrix4 out = identityMatrix4();
  for (int i = 0; i < 3; ++i) {
    // The swapped indices turn the column-vector matrix into row-vector form. The half turn is its
    // own inverse, so changing the space comes down to two signs: y-z terms keep theirs, x-y and
    // x-z terms flip.
    for (int j = 0; j < 3; ++j) out[i][j] = kTurn[j] * m[j][i] * kTurn[i];
    out[3][i] = kTurn[i] * m[i][3] * scale;
  }
  return out;
}

}  // namespace xelk::tools
