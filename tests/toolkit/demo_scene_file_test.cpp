// The demo's scene file through the engine: loaded, saved, loaded and saved again, the two saves
// are the same bytes and the two scenes the same; the image ends with the host's palette chunk.
#include <gtest/gtest.h>

#include <vector>

#include "tests/files/scene_files.h"
#include "toolkit/demo_scene.h"
#include "toolkit/scene_file.h"
#include "xelk/call_channel.h"
#include "xelk/memory.h"
#include "xelk/module_host.h"
#include "xelk/scene_ops.h"
#include "xelk/typed_call.h"

namespace {

std::vector<uint8_t> save(xelk::ModuleHost& engine, Scene* scene) {
  constexpr uint32_t kRoom = 4u << 20;
  auto* buffer = static_cast<uint8_t*>(XELK_CALL(engine, XELK_malloc, kRoom));
  const TagItem tags[] = {{XELKT_SaveBuffer, xelk::toWord(buffer)}, {TAG_DONE, 0}};
  const uint32_t written = XELK_CALL(engine, XELK_SaveSceneA, scene, tags);
  std::vector<uint8_t> bytes(buffer, buffer + written);
  XELK_CALL(engine, XELK_free, buffer);
  return bytes;
}

TEST(DemoSceneFile, LoadsAndSavesBackToTheSameBytesAndTheSameScene) {
  xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
  const std::vector<uint8_t> image = xelk::tools::demoSceneImage(engine, 100);
  const std::vector<xelk::tools::SceneChunk> chunks = xelk::tools::sceneChunks(image);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks.front().id, "VERS");
  EXPECT_EQ(chunks.back().id, "CMAP");
  EXPECT_EQ(xelk::tools::sceneChunks(image).size(), chunks.size());

  const xelk::tools::LoadedScene first(engine, "demo.xelk", image, nullptr, true);
  const std::vector<uint8_t> saved = save(engine, first.scene());
  ASSERT_FALSE(saved.empty());
  // All but the palette chunk, and a "SIZE" more: the camera the loader makes has scale 0 where
  // the demo's had 1 (a camera's scale plays no part in a picture).
  EXPECT_EQ(saved.size(), image.size() - (8 + 768) + 20);
  const xelk::tools::LoadedScene second(engine, "saved.xelk", saved, nullptr, true);
  EXPECT_EQ(save(engine, second.scene()), saved);
  EXPECT_EQ(xelk::test::sceneText(first.scene()), xelk::test::sceneText(second.scene()));
  // The flare's pictures first: the light effects come before the entities that use them.
  EXPECT_EQ(first.mapNames(),
            (std::vector<std::string>{"flare.iff", "ring.iff", "tiles.iff", "bricks.iff", "sky.iff",
                                      "highlight.iff", "bumps.iff"}));
}

}  // namespace
