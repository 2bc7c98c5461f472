#include "toolkit/demo_light_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "toolkit/command_error.h"
#include "toolkit/ilbm_writer.h"
#include "xelk/call_channel.h"
#include "xelk/light_effect.h"
#include "xelk/light_effect_file.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"
#include "xelk/typed_call.h"

namespace xelk::tools {

namespace {

constexpr uint32_t kSide = 64;
constexpr uint32_t kImageRoom = 4096;

// Elements along the line from the light (1.0) through the screen centre (0) and beyond.
struct Element {
  const char* map;
  int32_t axisPos, size, level;
};
constexpr Element kElements[] = {
    {"flare.iff", 0x10000, 0x28000, 0xE000},  // the glare round the light
    {"ring.iff", 0x8000, 0x10000, 0x8000},    // a ring halfway to the centre
    {"flare.iff", -0x4000, 0x6000, 0x9000},   // a small spot past the centre
    {"ring.iff", -0xA000, 0x18000, 0x6000},   // a wide faint ring on the far side
};

uint32_t rgb(double r, double g, double b) {
  const auto gun = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0)); };
  return gun(r) << 16 | gun(g) << 8 | gun(b);
}

// A picture of kSide × kSide by the distance of each pixel from the middle, 0 .. 1 at the edge.
template <typename Paint>
std::vector<uint32_t> radial(Paint paint) {
  std::vector<uint32_t> pixels(kSide * kSide);
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      const double dx = (x + 0.5) / kSide * 2 - 1, dy = (y + 0.5) / kSide * 2 - 1;
      pixels[y * kSide + x] = paint(std::min(1.0, std::sqrt(dx * dx + dy * dy)));
    }
  }
  return pixels;
}

// Warm white, bright in the middle and falling off to black at the edge.
std::vector<uint32_t> glare() {
  return radial([](double r) {
    const double k = std::pow(1.0 - r, 2.2);
    return rgb(255 * k, 225 * k, 170 * k);
  });
}

// A thin bluish ring near the edge.
std::vector<uint32_t> ring() {
  return radial([](double r) {
    const double k = std::max(0.0, 1.0 - std::abs(r - 0.8) / 0.12);
    return rgb(110 * k, 160 * k, 230 * k);
  });
}

}  // namespace

std::vector<MapPicture> demoLightEffectMaps() {
  return {{"flare.iff", trueColourIlbm(kSide, kSide, glare())},
          {"ring.iff", trueColourIlbm(kSide, kSide, ring())}};
}

std::vector<uint32_t> demoFlareColours() {
  std::vector<uint32_t> colours;
  for (const std::vector<uint32_t>& picture : {glare(), ring()}) {
    for (size_t i = 0; i < picture.size(); i += 7) colours.push_back(picture[i]);
  }
  return colours;
}

std::vector<uint8_t> demoLightEffectImage(ModuleHost& engine) {
  const auto fail = [](const std::string& reason) {
    throw CommandError(modulePath(XELK_ENGINE_MODULE_FILE), reason);
  };
  // The records go into a scene of their own, which frees them with their placeholder maps.
  auto* scene = static_cast<Scene*>(XELK_CALL(engine, XELK_calloc, 1, sizeof(Scene)));
  if (scene == nullptr) fail("the engine's heap is exhausted");
  std::vector<uint8_t> bytes;
  const auto mapNamed = [&](const char* name) -> Map* {
    for (Map* m = scene->Maps; m != nullptr; m = m->Next) {
      if (std::strcmp(m->Name, name) == 0) return m;
    }
    auto* map = static_cast<Map*>(XELK_CALL(engine, XELK_calloc, 1, sizeof(Map)));
    auto* copy = static_cast<char*>(XELK_CALL(engine, XELK_calloc, 1, std::strlen(name) + 1));
    if (map == nullptr || copy == nullptr) fail("the engine's heap is exhausted");
    std::strcpy(copy, name);
    map->Name = copy;
    map->Next = scene->Maps;
    scene->Maps = map;
    return map;
  };
  const auto make = [&] {
    const TagItem effectTags[] = {{XELKT_LEffectName, toWord(kDemoLightEffectName)},
                                  {XELKT_LEffectScene, toWord(scene)},
                                  {TAG_DONE, 0}};
    LightEffect* effect = XELK_CALL(engine, XELK_AllocLightEffectA, effectTags);
    if (effect == nullptr) fail("the engine cannot make a light effect");
    for (const Element& e : kElements) {
      const TagItem tags[] = {{XELKT_LEElementMap, toWord(mapNamed(e.map))},
                              {XELKT_LEElementAxisPos, uint32_t(e.axisPos)},
                              {XELKT_LEElementSize, uint32_t(e.size)},
                              {XELKT_LEElementLevel, uint32_t(e.level)},
                              {XELKT_LEElementMode, LEffectAdd},
                              {XELKT_LEElementEffect, toWord(effect)},
                              {TAG_DONE, 0}};
      if (XELK_CALL(engine, XELK_AllocLEffectElementA, tags) == nullptr)
        fail("the engine cannot make a light-effect element");
    }
    std::vector<uint8_t> room(kImageRoom);
    const TagItem saveTags[] = {{XELKT_LESaveBuffer, toWord(room.data())}, {TAG_DONE, 0}};
    const uint32_t written = XELK_CALL(engine, XELK_SaveLightEffectA, effect, saveTags);
    if (written == 0 || written > kImageRoom) fail("the engine cannot save the light effect");
    bytes.assign(room.begin(), room.begin() + written);
  };
  try {
    make();
  } catch (...) {
    XELK_CALL(engine, XELK_FreeScene, scene);
    throw;
  }
  XELK_CALL(engine, XELK_FreeScene, scene);
  return bytes;
}

}  // namespace xelk::tools
