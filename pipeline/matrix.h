// 4 × 4 row-major float matrices used with row vectors: p' = p × M, translation in the fourth
// row, so A × B applies A first.
#pragma once

using Matrix4 = float[4][4];

void IdentityMatrix(Matrix4 matrix);
// a = a × b.
void MulMatrix(Matrix4 a, const Matrix4 b);
// Rotations for an angle in radians: heading about y, pitch about x, bank about z.
void CreateHRotMatrix(Matrix4 matrix, double angle);
void CreatePRotMatrix(Matrix4 matrix, double angle);
void CreateBRotMatrix(Matrix4 matrix, double angle);
void CreateTranslationMatrix(Matrix4 matrix, double x, double y, double z);
void CreateScalingMatrix(Matrix4 matrix, double x, double y, double z);

// Degrees as stored in entities to the radians the rotation matrices take.
inline double degreesToRadians(float degrees) {
  return static_cast<double>(degrees) * (3.14159265358979323846 / 180.0);
}
