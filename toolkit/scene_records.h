// A scene put together as records in the engine's heap, only to be saved by the engine as a
// scene file: entities appended in the order they are described, maps known by their names,
// motion keys made by the engine. XELK_FreeScene frees all of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/model_pose.h"
#include "xelk/entity.h"
#include "xelk/module_host.h"
#include "xelk/scene.h"

namespace xelk::tools {

class SceneRecords {
 public:
  // The scene has a camera (scale 1, visible) and the engine's default clip distances.
  explicit SceneRecords(ModuleHost& engine);
  ~SceneRecords();
  SceneRecords(const SceneRecords&) = delete;
  SceneRecords& operator=(const SceneRecords&) = delete;

  ModuleHost& engine() const { return engine_; }
  Scene& scene() const { return *scene_; }
  CameraEntity& camera() const { return *scene_->Camera; }

  // Zero-filled records of the engine heap (null for none); throws CommandError when it is
  // exhausted.
  template <typename Record>
  Record* allocate(size_t count = 1) {
    return static_cast<Record*>(allocateBytes(count, sizeof(Record)));
  }
  char* copy(const std::string& text);

  // A map known by its name only, at the end of the scene's map list.
  Map* map(const std::string& name);

  // A visible entity of the kind with scale 1, appended to the scene's entities.
  template <typename Record>
  Record* add(uint32_t kind, const std::string& name) {
    auto* entity = allocate<Record>();
    entity->Kind = kind;
    append(*entity, name);
    return entity;
  }

  void setPose(Entity& entity, const Pose& pose);
  // Sets the pose and records it as a motion key at the frame, reached linearly.
  void addMotionKey(Entity& entity, uint32_t frame, const Pose& pose);

  // The scene file the engine saves into `room` bytes of its heap, which must hold it (the
  // engine writes without looking at the room it has).
  std::vector<uint8_t> image(size_t room);

 private:
  void* allocateBytes(size_t count, size_t size);
  void append(Entity& entity, const std::string& name);
  [[noreturn]] void fail(const std::string& reason) const;

  ModuleHost& engine_;
  Scene* scene_ = nullptr;
};

}  // namespace xelk::tools
