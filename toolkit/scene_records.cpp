/*
 * Builds a scene as linked records in the engine's heap and has the engine save it into a byte
 * vector. Records come zero-filled from one allocator, which lets the appending methods rely on
 * null links and set just the fields that differ. Once linked, records belong to the scene, and
 * freeing the scene ends their life; pointers handed out must not be used after that. Failures are
 * thrown under the engine module's path.
 */
#include "toolkit/scene_records.h"

#include <cstring>

#include "toolkit/command_error.h"
#include "xelk/entity_tracks.h"
#include "xelk/keyframe.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/scene_file.h"
#include "xelk/scene_ops.h"
#include "xelk/typed_call.h"

namespace xelk::tools {

SceneRecords::SceneRecords(ModuleHost& engine) : engine_(engine) {
  scene_ = allocate<Scene>();
  scene_->NearPlane = 1.0f;
  scene_->FarPlane = 32768.0f;
  auto* camera = allocate<CameraEntity>();
  camera->Kind = XELK_KindCamera;
  camera->Flags = EFVisible;
  camera->Scale[0] = camera->Scale[1] = camera->Scale[2] = 1.0f;
  scene_->Camera = camera;
}

SceneRecords::~SceneRecords() { XELK_CALL(engine_, XELK_FreeScene, scene_); }

void SceneRecords::fail(const std::string& reason) const {
  throw CommandError(modulePath(XELK_ENGINE_MODULE_FILE), reason);
}

void* SceneRecords::allocateBytes(size_t count, size_t size) {
  if (count == 0) return nullptr;  // an empty array is no block
  // Dividing keeps the check itself from overflowing: records of 100 bytes are accepted up to a
  // count of 42949672.
  if (count > UINT32_MAX / size)
    fail("a record of the scene is larger than the engine's heap takes");
  void* block = XELK_CALL(engine_, XELK_calloc, uint32_t(count), uint32_t(size));
  if (block == nullptr) fail("the engine's heap is exhausted");
  return block;
}

char* SceneRecords::copy(const std::string& text) {
  // One byte more for the closing zero, so an empty text still gets a block.
  char* copied = allocate<char>(text.size() + 1);
  std::memcpy(copied, text.c_str(), text.size() + 1);
  return copied;
}

Map* SceneRecords::map(const std::string& name) {
  auto* map = allocate<Map>();
  map->Name = copy(name);
  // Walking the links instead of the records lets an empty list need no case of its own; the new
  // record's Next is already null from the allocation.
  Map** link = &scene_->Maps;
  while (*link != nullptr) link = &(*link)->Next;
  *link = map;
  return map;
}

// Flags and scale are overwritten here, so a caller sets its own after adding the entity.
void SceneRecords::append(Entity& entity, const std::string& name) {
  entity.Flags = EFVisible;
  entity.Scale[0] = entity.Scale[1] = entity.Scale[2] = 1.0f;
  entity.Name = copy(name);
  Entity** tail = &scene_->Entities;
  while (*tail != nullptr) tail = &(*tail)->Next;
  *tail = &entity;
  ++scene_->EntityCount;
}

void SceneRecords::setPose(Entity& entity, const Pose& pose) {
  for (int axis = 0; axis < 3; ++axis) {
    entity.Position[axis] = pose.position[axis];
    entity.Rotation[axis] = pose.rotation[axis];
    entity.Scale[axis] = pose.scale[axis];
  }
}

void SceneRecords::addMotionKey(Entity& entity, uint32_t frame, const Pose& pose) {
  // The tags name the entity and the frame but no pose, so the entity must hold the pose before
  // the key is made. It keeps that pose afterwards.
  setPose(entity, pose);
  const TagItem tags[] = {{XELKT_EntityKFEntity, toWord(&entity)},
                          {XELKT_KFFrame, frame},
                          {XELKT_KFInterpolate, 1},
                          {TAG_DONE, 0}};
  if (XELK_CALL(engine_, XELK_NewEntityKFA, tags) == nullptr) fail("the engine cannot make a key");
}

std::vector<uint8_t> SceneRecords::image(size_t room) {
  if (room > UINT32_MAX) fail("the scene is larger than a scene file can be");
  auto* buffer = static_cast<uint8_t*>(XELK_CALL(engine_, XELK_malloc, uint32_t(room)));
  if (buffer == nullptr) fail("the engine's heap is exhausted");
  const TagItem tags[] = {{XELKT_SaveBuffer, toWord(buffer)}, {TAG_DONE, 0}};
  const uint32_t written = XELK_CALL(engine_, XELK_SaveSceneA, scene_, tags);
  // The copy is limited to the block's size, and the block is freed before the result is judged,
  // so the failure below leaves nothing allocated.
  std::vector<uint8_t> bytes(buffer, buffer + std::min<size_t>(written, room));
  XELK_CALL(engine_, XELK_free, buffer);
  if (written == 0 || written > room) fail("the engine cannot save the scene");
  return bytes;
}

}  // namespace xelk::tools
