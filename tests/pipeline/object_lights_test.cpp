// The lights of a frame laid on its objects by several render threads give each object's shine
// map and vertex lights exactly as one thread does.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "pipeline/object_lights.h"
#include "pipeline/render_threads.h"
#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/lights.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/render.h"
#include "xelk/scene.h"

namespace {

constexpr uint32_t kVertices = 1100;  // more than two runs of the vertices lit in one job

// Objects with light spots, Gouraud vertices, both or neither, some hidden, among lights near
// and far, one of them switched off; every object's vertices and shine map its own.
class ObjectLights : public ::testing::Test {
 protected:
  void SetUp() override {
    savedModel_ = XELK_RenderColorModel;
    brush_.Width = brush_.Height = 256;
    brush_.Pixels = brushPixels_.data();
    // The fixed seed gives the same scene on each run of a build. The expected bytes are made by
    // the test itself, so other values from another library's distributions would not matter.
    std::mt19937 random(29);
    std::uniform_int_distribution<int> byte(0, 255);
    for (uint8_t& p : brushPixels_) p = static_cast<uint8_t>(byte(random));
    std::uniform_real_distribution<float> place(-400, 400);
    std::uniform_real_distribution<float> normal(-128, 128);
    Entity** last = &scene_.Entities;
    for (uint32_t i = 0; i < 14; ++i) {
      auto* object = static_cast<ObjectEntity*>(XELK_calloc(1, sizeof(ObjectEntity)));
      object->Kind = i % 5 == 4 ? XELK_KindMorph : XELK_KindObject;
      object->Flags = i % 7 == 6 ? 0u : uint32_t{EFVisible};
      // With i % 3 equal to 0 an object gets Gouraud vertices and a shine map of its own, with 1
      // just the map and with 2 just the vertices. Objects 6 and 13 are hidden; 4 and 9 are
      // morphs.
      object->SurfaceFlags = (i % 3 != 1 ? uint32_t{SFGur} : 0u) | SFEnv;
      object->EnvMap = &brush_;
      // A shine map of its own, or the brush itself.
      ASSERT_EQ(i % 3 != 2 ? XELK_EnableObjectDLS(object) : XELK_DisableObjectDLS(object), 1u);
      for (int axis = 0; axis < 3; ++axis) object->Matrix[3][axis] = place(random);
      // Shifts the objects' depths from -400..400 to 100..900, while the lights below stay within
      // 200 of the origin on each axis.
      object->Matrix[3][2] += 500;
      object->VertexCount = kVertices;
      object->Vertices = static_cast<Vertex*>(XELK_calloc(kVertices, sizeof(Vertex)));
      for (uint32_t v = 0; v < kVertices; ++v) {
        Vertex& vertex = object->Vertices[v];
        for (int axis = 0; axis < 3; ++axis) {
          vertex.CamPos[axis] = place(random);
          vertex.CamNormal[axis] = normal(random);
        }
        vertex.Light = byte(random) << 16 | byte(random) << 8 | byte(random);
      }
      // A borrowed pointer for typed access: the entity itself is freed through the scene's list
      // in TearDown.
      objects_.push_back(object);
      *last = object;
      // `last` is the address of the link to fill next, so entities are appended in order, the
      // objects before the lights, and the zeroed Next of the newest one ends the list.
      last = &object->Next;
    }
    for (uint32_t i = 0; i < 4; ++i) {
      auto* light = static_cast<LightEntity*>(XELK_calloc(1, sizeof(LightEntity)));
      light->Kind = XELK_KindLight;
      light->LightFlags = i == 2 ? 0 : 1;
      light->Intensity = 0.3f + 0.2f * static_cast<float>(i);
      light->Range = i == 0 ? 0.0f : 900.0f;
      light->LightColor = 0x40A0F0u >> i;
      for (int axis = 0; axis < 3; ++axis) light->Matrix[3][axis] = place(random) / 2;
      *last = light;
      last = &light->Next;
    }
  }
  void TearDown() override {
    releaseRenderThreads();
    XELK_RenderColorModel = savedModel_;
    // Must run before the next loop, which frees the objects these pointers lead to.
    for (ObjectEntity* object : objects_) {
      XELK_DisableObjectDLS(object);
      XELK_free(object->Vertices);
    }
    while (Entity* e = scene_.Entities) {
      // The head moves on before the free because Next lies inside the entity being freed.
      scene_.Entities = e->Next;
      XELK_free(e);
    }
  }

  // Every object's vertices and shine map, as they stand.
  std::vector<uint8_t> state() const {
    std::vector<uint8_t> bytes;
    for (const ObjectEntity* object : objects_) {
      const auto* vertices = reinterpret_cast<const uint8_t*>(object->Vertices);
      bytes.insert(bytes.end(), vertices, vertices + kVertices * sizeof(Vertex));
      // An object that uses the brush adds no map. restore() must walk the objects in this order
      // with this same condition, or the offsets of all later objects would shift.
      if (object->EnvTexels != brush_.Pixels) {
        bytes.insert(bytes.end(), object->EnvTexels, object->EnvTexels + 256 * 256);
      }
    }
    return bytes;
  }
  void restore(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    for (ObjectEntity* object : objects_) {
      std::memcpy(object->Vertices, bytes.data() + at, kVertices * sizeof(Vertex));
      at += kVertices * sizeof(Vertex);
      if (object->EnvTexels != brush_.Pixels) {
        std::memcpy(object->EnvTexels, bytes.data() + at, 256 * 256);
        at += 256 * 256;
      }
    }
  }

  uint32_t savedModel_ = 0;
  Scene scene_{};
  Map brush_{};
  std::vector<uint8_t> brushPixels_ = std::vector<uint8_t>(256 * 257);
  std::vector<ObjectEntity*> objects_;
};

TEST_F(ObjectLights, EveryThreadCountLightsTheObjectsAsOneThreadDoes) {
  for (const uint32_t model : {0u, 1u}) {
    XELK_RenderColorModel = model;
    // For model 1 this is what the last run of model 0 left, which does no harm: each model is
    // compared with its own one-thread result.
    const std::vector<uint8_t> before = state();
    ASSERT_EQ(XELK_SetRenderThreads(1), 1u);
    lightObjects(scene_);
    const std::vector<uint8_t> oneThread = state();
    // Without this the test would also pass if lighting changed nothing at all.
    ASSERT_NE(oneThread, before);
    for (const uint32_t threads : {2u, 3u, 8u, 15u}) {
      SCOPED_TRACE(testing::Message() << "model " << model << ", " << threads << " threads");
      // Each run starts from the same bytes, so that none can build on the light an earlier run
      // left.
      restore(before);
      ASSERT_EQ(XELK_SetRenderThreads(threads), threads);
      lightObjects(scene_);
      EXPECT_TRUE(state() == oneThread);
    }
  }
}

}  // namespace
