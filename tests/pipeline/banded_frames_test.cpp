// Frames of the demo drawn in bands on several render threads are the frames drawn on one, byte
// for byte, their shadow depth and stencil buffers too, in both colour models: random frames of its
// orbit, each drawn on one thread and then on each of several thread counts, in a view whose height
// no count divides; the glow distance buffers, scribbled over before every frame, come out the
// same too. Every other frame the fog has a near distance of its own, so faces across it
// are drawn in two pieces; and the textured faces carry coordinates of their own, so a vertex
// several of them share has other coordinates in each.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#include "toolkit/demo_scene.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/fog.h"
#include "xelk/glow.h"
#include "xelk/module_files.h"
#include "xelk/module_host.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/typed_call.h"
#include "xelk/xview.h"

namespace {

constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 119;
constexpr uint32_t kOrbitFrames = 720;
constexpr uint32_t kFramesPerModel = 500;
constexpr uint32_t kThreadCounts[] = {2, 3, 8, 15};

class BandedFrames : public ::testing::TestWithParam<uint32_t> {};

// The view's pixels, then its shadow depth and stencil buffers and the scene's glow distances (the
// host may read them too).
std::vector<uint8_t> pixels(const xelk::tools::DemoScene& demo, uint32_t model) {
  const size_t count = size_t{demo.width()} * demo.height();
  const auto* first =
      model == XELK_CLUT8 ? demo.pens() : reinterpret_cast<const uint8_t*>(demo.pixels16());
  std::vector<uint8_t> bytes(first, first + count * (model == XELK_CLUT8 ? 1 : 2));
  const XView& view = *demo.view();
  if (view.ZBuffer != nullptr && view.StencilBuffer != nullptr) {
    const auto* depth = reinterpret_cast<const uint8_t*>(view.ZBuffer);
    bytes.insert(bytes.end(), depth, depth + count * sizeof(float));
    bytes.insert(bytes.end(), view.StencilBuffer, view.StencilBuffer + count);
  }
  for (const GlowDistBuffer* b = demo.scene()->GlowBuffers; b != nullptr; b = b->Next) {
    if (b->Dist != nullptr) {
      bytes.insert(bytes.end(), b->Dist, b->Dist + size_t{b->Width} * b->Height);
    }
  }
  return bytes;
}

// Fills the glow distance buffers with what a frame leaves only where it stamps it, before every
// frame, one thread's too: a frame clears each buffer it uses, and one it does not use keeps the
// scribble alike on every count.
void scribbleOverGlowDistances(const xelk::tools::DemoScene& demo) {
  for (const GlowDistBuffer* b = demo.scene()->GlowBuffers; b != nullptr; b = b->Next) {
    if (b->Dist != nullptr) std::fill_n(b->Dist, size_t{b->Width} * b->Height, uint8_t{0x5A});
  }
}

// Fills the shadow buffers with what no frame leaves there, so that a pixel a frame does not set
// shows.
void scribbleOverShadowBuffers(const xelk::tools::DemoScene& demo) {
  XView& view = *demo.view();
  const size_t count = size_t{demo.width()} * demo.height();
  if (view.ZBuffer != nullptr) std::fill_n(view.ZBuffer, count, -1.0f);
  if (view.StencilBuffer != nullptr) std::fill_n(view.StencilBuffer, count, uint8_t{0x5A});
}

// Shifts each textured face's coordinates by an amount of its own.
void giveFacesCoordinatesOfTheirOwn(Scene& scene) {
  for (Entity* e = scene.Entities; e != nullptr; e = e->Next) {
    if (e->Kind != XELK_KindObject) continue;
    auto& object = static_cast<ObjectEntity&>(*e);
    if (!(object.SurfaceFlags & SFTxt)) continue;
    for (uint32_t f = 0; f < object.FaceCount; ++f) {
      for (float& c : object.Faces[f].TexCoord) c += static_cast<float>(f % 7) * 3.0f;
    }
  }
}

TEST_P(BandedFrames, AreTheFramesOfOneThreadByteForByte) {
  const uint32_t model = GetParam();
  xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
  xelk::tools::DemoScene demo(engine, kWidth, kHeight, kOrbitFrames, model);
  Scene& scene = *demo.scene();
  giveFacesCoordinatesOfTheirOwn(scene);
  std::mt19937 random(model + 1);
  for (uint32_t i = 0; i < kFramesPerModel; ++i) {
    const uint32_t frame = random() % kOrbitFrames;
    demo.setFrame(frame);
    scene.Flags ^= SceneFogFlagA;
    ASSERT_EQ(XELK_CALL(engine, XELK_SetRenderThreads, 1u), 1u);
    scribbleOverGlowDistances(demo);
    demo.render();
    const std::vector<uint8_t> alone = pixels(demo, model);
    for (const uint32_t threads : kThreadCounts) {
      ASSERT_EQ(XELK_CALL(engine, XELK_SetRenderThreads, threads), threads);
      scribbleOverShadowBuffers(demo);
      scribbleOverGlowDistances(demo);
      demo.render();
      const std::vector<uint8_t> banded = pixels(demo, model);
      const auto differs = std::mismatch(alone.begin(), alone.end(), banded.begin());
      ASSERT_TRUE(differs.first == alone.end())
          << "frame " << frame << " on " << threads << " threads differs first at byte "
          << (differs.first - alone.begin());
    }
  }
  XELK_CALL(engine, XELK_SetRenderThreads, 1u);
}

size_t processThreads() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

size_t threadsAfterTheEngine(uint32_t renderThreads) {
  {
    xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
    EXPECT_EQ(XELK_CALL(engine, XELK_SetRenderThreads, renderThreads), renderThreads);
  }
  return processThreads();
}

// The workers end with the engine's task, before the host unloads the module: the process is
// left with the threads it had after an engine without workers (which lets the runtime start
// threads of its own), though a thread that has ended may linger in the list for a moment: in
// either count, so the later one may also come out lower.
TEST(RenderWorkers, EndWithTheEnginesTask) {
  const size_t before = threadsAfterTheEngine(1);
  size_t after = threadsAfterTheEngine(8);
  for (int wait = 0; wait < 500 && after > before; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    after = processThreads();
  }
  EXPECT_LE(after, before);
}

TEST(RenderWorkers, CountsOutsideOneToTheMostAreTakenAsTheNearestEnd) {
  xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
  const struct {
    uint32_t asked, inEffect;
  } cases[] = {{0, 1},
               {1, 1},
               {2, 2},
               {XELK_MaxRenderThreads, XELK_MaxRenderThreads},
               {XELK_MaxRenderThreads + 1, XELK_MaxRenderThreads},
               {0xFFFFFFFF, XELK_MaxRenderThreads},
               {0, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(XELK_CALL(engine, XELK_SetRenderThreads, c.asked), c.inEffect) << c.asked;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, BandedFrames, ::testing::Values(XELK_CLUT8, XELK_RGB15),
                         [](const auto& info) {
                           return info.param == XELK_CLUT8 ? "CLUT8" : "RGB15";
                         });

}  // namespace
