#include "pipeline/entity_matrix.h"

#include <algorithm>
#include <vector>

#include "pipeline/matrix.h"
#include "xelk/entity.h"

namespace {

// T(-Pivot) × S(Scale) × B(-bank) × P(-pitch) × H(heading) × T(Position).
void localMatrix(const Entity& entity, Matrix4 result) {
  Matrix4 step;
  CreateTranslationMatrix(result, -entity.Pivot[0], -entity.Pivot[1], -entity.Pivot[2]);
  CreateScalingMatrix(step, entity.Scale[0], entity.Scale[1], entity.Scale[2]);
  MulMatrix(result, step);
  CreateBRotMatrix(step, degreesToRadians(-entity.Rotation[2]));
  MulMatrix(result, step);
  CreatePRotMatrix(step, degreesToRadians(-entity.Rotation[1]));
  MulMatrix(result, step);
  CreateHRotMatrix(step, degreesToRadians(entity.Rotation[0]));
  MulMatrix(result, step);
  CreateTranslationMatrix(step, entity.Position[0], entity.Position[1], entity.Position[2]);
  MulMatrix(result, step);
}

// World matrix of one entity whose flag is clear, and of every ancestor still pending. The
// chain of pending ancestors is walked upwards first (flagging each one, so a chain of any
// length costs no recursion), then computed from the top down.
void worldMatrix(Entity* entity, std::vector<Entity*>& chain) {
  chain.clear();
  Entity* above = entity;
  do {
    above->Flags |= EFMatrixDone;
    chain.push_back(above);
    above = above->Parent;
  } while (above != nullptr && (above->Flags & EFMatrixDone) == 0);

  // A flagged entity above the chain is either done already or part of the chain itself; the
  // latter means the parents loop, and the top of the chain is the entity that closes it.
  const bool loops = above != nullptr && std::find(chain.begin(), chain.end(), above) != chain.end();
  const Entity* parentOfTop = loops ? nullptr : above;

  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    Entity& current = **it;
    localMatrix(current, current.Matrix);
    const Entity* parent = it == chain.rbegin() ? parentOfTop : current.Parent;
    if (parent != nullptr) MulMatrix(current.Matrix, parent->Matrix);
  }
}

}  // namespace

void XELK_CalcEntityTransMatrix(Entity* entity) {
  std::vector<Entity*> chain;
  for (; entity != nullptr; entity = entity->Next) {
    if ((entity->Flags & EFMatrixDone) == 0) worldMatrix(entity, chain);
  }
}
