#include "pipeline/matrix.h"

#include <cmath>

void IdentityMatrix(Matrix4 matrix) {
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) matrix[row][col] = row == col ? 1.0f : 0.0f;
  }
}

void MulMatrix(Matrix4 a, const Matrix4 b) {
  float product[4][4];
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      product[row][col] = a[row][0] * b[0][col] + a[row][1] * b[1][col] + a[row][2] * b[2][col] +
                          a[row][3] * b[3][col];
    }
  }
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) a[row][col] = product[row][col];
  }
}

namespace {

// Sets the 2 × 2 rotation block at rows/columns (first, second) of an identity matrix:
// [first][first] = cos, [first][second] = sin, [second][first] = -sin, [second][second] = cos.
void createPlaneRotation(Matrix4 matrix, int first, int second, double angle) {
  IdentityMatrix(matrix);
  const auto c = static_cast<float>(std::cos(angle));
  const auto s = static_cast<float>(std::sin(angle));
  matrix[first][first] = c;
  matrix[first][second] = s;
  matrix[second][first] = -s;
  matrix[second][second] = c;
}

}  // namespace

// Heading: element 0 = cos, 2 = -sin, 8 = sin, 10 = cos.
void CreateHRotMatrix(Matrix4 matrix, double angle) { createPlaneRotation(matrix, 2, 0, angle); }

// Pitch: element 5 = cos, 6 = sin, 9 = -sin, 10 = cos.
void CreatePRotMatrix(Matrix4 matrix, double angle) { createPlaneRotation(matrix, 1, 2, angle); }

// Bank: element 0 = cos, 1 = sin, 4 = -sin, 5 = cos.
void CreateBRotMatrix(Matrix4 matrix, double angle) { createPlaneRotation(matrix, 0, 1, angle); }

void CreateTranslationMatrix(Matrix4 matrix, double x, double y, double z) {
  IdentityMatrix(matrix);
  matrix[3][0] = static_cast<float>(x);
  matrix[3][1] = static_cast<float>(y);
  matrix[3][2] = static_cast<float>(z);
}

void CreateScalingMatrix(Matrix4 matrix, double x, double y, double z) {
  IdentityMatrix(matrix);
  matrix[0][0] = static_cast<float>(x);
  matrix[1][1] = static_cast<float>(y);
  matrix[2][2] = static_cast<float>(z);
}
