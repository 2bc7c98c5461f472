/*
 * Brings every entity of a scene into the camera's view space and derives its normal matrix. The
 * entities' own matrices are computed first, the view matrix is then built in the camera's Matrix,
 * and each entity's Matrix is multiplied by it in place.
 */
#include <cmath>

#include "pipeline/entity_matrix.h"
#include "pipeline/matrix.h"
#include "xelk/entity.h"
#include "xelk/scene.h"
#include "xelk/transform.h"

namespace {

// V = T(-Position) × H(heading) × P(-pitch) × B(-bank); the camera's pivot, scale and parent
// play no part.
void viewMatrix(const Entity& camera, Matrix4 result) {
  Matrix4 step;
  CreateTranslationMatrix(result, -camera.Position[0], -camera.Position[1], -camera.Position[2]);
  CreateHRotMatrix(step, degreesToRadians(camera.Rotation[0]));
  MulMatrix(result, step);
  CreatePRotMatrix(step, degreesToRadians(-camera.Rotation[1]));
  MulMatrix(result, step);
  CreateBRotMatrix(step, degreesToRadians(-camera.Rotation[2]));
  MulMatrix(result, step);
}

// Rows of the rotation part scaled to length 1; a row already of length exactly 1 is copied.
void normalRows(Entity& entity) {
  for (int row = 0; row < 3; ++row) {
    const float* m = entity.Matrix[row];
    const float sum = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    float* n = entity.NormalMatrix[row];
    if (sum == 1.0f) {
      n[0] = m[0];
      n[1] = m[1];
      n[2] = m[2];
    } else {
      // The row (0, 3, 4) has sum 25 and length 5, and becomes (0, 0.6, 0.8).
      const double length = std::sqrt(static_cast<double>(sum));
      for (int col = 0; col < 3; ++col) n[col] = static_cast<float>(m[col] / length);
    }
  }
}

}  // namespace

void XELK_CalcTransMatrices(Scene* scene, Entity* camera) {
  if (scene == nullptr || camera == nullptr) return;
  for (Entity* entity = scene->Entities; entity != nullptr; entity = entity->Next) {
    // The flags are cleared over the whole list before the calculation starts, so no entity enters
    // it still marked done from an earlier call.
    entity->Flags &= ~EFMatrixDone;
  }
  XELK_CalcEntityTransMatrix(scene->Entities);
  viewMatrix(*camera, camera->Matrix);
  for (Entity* entity = scene->Entities; entity != nullptr; entity = entity->Next) {
    MulMatrix(entity->Matrix, camera->Matrix);
    // Must follow the multiplication: the normals are taken from the combined matrix.
    normalRows(*entity);
  }
}
