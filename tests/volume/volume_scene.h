// A scene the way a host builds one for a frame: a view of the given model and size, a scene
// with near and far planes, a camera at the origin looking along +z, and volumes made with
// XELK_NewEntityA into it. Frames are transformed, cleared and rendered in the host's order.
// Maps the test hangs on the scene stay the test's.
#pragma once

#include <cstdint>

#include "xelk/color_model.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/lut.h"
#include "xelk/memory.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"
#include "xelk/scene_transform.h"
#include "xelk/volume.h"
#include "xelk/xview.h"

class VolumeScene {
 public:
  VolumeScene(uint32_t model, uint32_t width, uint32_t height, float fieldOfView) {
    XELK_SetRenderColorModel(model);
    XELK_PrecalcArcSineTable();
    const TagItem viewTags[] = {{XELKT_XViewWidth, width}, {XELKT_XViewHeight, height}, {TAG_DONE, 0}};
    view_ = XELK_AllocXViewA(viewTags);
    scene_ = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
    scene_->NearPlane = 1;
    scene_->FarPlane = 1000;
    camera_ = static_cast<CameraEntity*>(XELK_calloc(1, sizeof(CameraEntity)));
    camera_->Kind = XELK_KindCamera;
    camera_->Flags = EFVisible;
    camera_->FieldOfView = fieldOfView;
    scene_->Camera = camera_;
  }

  ~VolumeScene() {
    scene_->BackMap = scene_->FloorMap = scene_->SkyMap = nullptr;
    XELK_FreeScene(scene_);
    XELK_FreeXView(view_);
    XELK_FreeArcSineTable();
  }

  VolumeScene(const VolumeScene&) = delete;
  VolumeScene& operator=(const VolumeScene&) = delete;

  Scene& scene() { return *scene_; }
  CameraEntity& camera() { return *camera_; }
  XView& view() { return *view_; }

  // A new volume at the head of the scene's list, of scale 1.
  VolumeEntity& newVolume() {
    const TagItem tags[] = {{XELKT_EntityKind, XELK_KindVolume},
                            {XELKT_EntityScene, reinterpret_cast<uintptr_t>(scene_)},
                            {TAG_DONE, 0}};
    auto* volume = static_cast<VolumeEntity*>(XELK_NewEntityA(tags));
    volume->Scale[0] = volume->Scale[1] = volume->Scale[2] = 1;
    return *volume;
  }

  // An entity the test made with XELK_malloc, at the head of the list; the scene frees it.
  void add(Entity* entity) {
    entity->Next = scene_->Entities;
    scene_->Entities = entity;
    ++scene_->EntityCount;
  }

  // One frame; the depth list is made anew first, as after any change of slice counts.
  void drawFrame() {
    XELK_AllocDeepBuffer(scene_);
    XELK_TransformScene(scene_, camera_, view_);
    XELK_ClearXView(scene_, view_);
    XELK_RenderScene(scene_, camera_, view_);
  }

 private:
  XView* view_ = nullptr;
  Scene* scene_ = nullptr;
  CameraEntity* camera_ = nullptr;
};
