// XELK_LoadSceneA on arbitrary bytes in memory. The first byte picks the colour model, a
// palette, names-only maps or raw maps from a hook; the rest is the file, its FORM size cut to
// the bytes there are, as a memory image's must be. A scene that loads is saved, loaded from
// what was saved and saved again: the writer's file must load, and the second save must repeat
// the first byte for byte in CLUT8 (where vertex brightness is kept as it was read) unless
// light-effect elements share a position (the reader puts each element first and the sort keeps
// equals in their order, so those swap places on every trip).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "xelk/color_model.h"
#include "xelk/light_effect.h"
#include "xelk/lights.h"
#include "xelk/scene.h"
#include "xelk/scene_file.h"
#include "xelk/scene_ops.h"

namespace {

bool elementsShareAPosition(const Scene* scene) {
  for (const LightEffect* effect = scene->LightEffects; effect != nullptr; effect = effect->Next) {
    for (const LEffectElement* e = effect->Elements; e != nullptr && e->Next != nullptr; e = e->Next) {
      if (e->AxisPos == e->Next->AxisPos) return true;
    }
  }
  return false;
}

void freeScene(Scene* scene) {
  XELK_FreeGouraudShadeLUT(scene);
  XELK_FreeScene(scene);
}

std::vector<uint8_t> save(Scene* scene, size_t room) {
  std::vector<uint8_t> image(room);
  const TagItem tags[] = {{XELKT_SaveBuffer, reinterpret_cast<uintptr_t>(image.data())},
                          {TAG_DONE, 0}};
  image.resize(XELK_SaveSceneA(scene, tags));
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const uint8_t options = data[0];
  const bool clut8 = (options & 1) == 0;
  XELK_SetRenderColorModel(clut8 ? XELK_CLUT8 : XELK_RGB15);
  std::vector<uint8_t> image(data + 1, data + size);
  fitImage(image);

  int32_t error = 7;
  const TagItem tags[] = {
      {XELKT_LoadBuffer, reinterpret_cast<uintptr_t>(image.data())},
      {XELKT_LoadError, reinterpret_cast<uintptr_t>(&error)},
      {XELKT_LoadPalette,
       reinterpret_cast<uintptr_t>(options & 2 && clut8 ? fuzzPalette() : nullptr)},
      {XELKT_LoadMapNamesOnly, (options & 4u) != 0},
      {XELKT_LoadMapHook, reinterpret_cast<uintptr_t>(options & 8 ? &rawMapHook : nullptr)},
      {TAG_DONE, 0}};
  Scene* scene = XELK_LoadSceneA(tags);
  if ((scene != nullptr) != (error == 0) || (error != 0 && error != -1)) __builtin_trap();
  if (scene == nullptr) return 0;

  const size_t room = 32 * image.size() + 65536;
  const std::vector<uint8_t> first = save(scene, room);
  freeScene(scene);
  if (first.empty()) __builtin_trap();
  const TagItem again[] = {{XELKT_LoadBuffer, reinterpret_cast<uintptr_t>(first.data())},
                           {XELKT_LoadMapNamesOnly, 1},
                           {TAG_DONE, 0}};
  Scene* reloaded = XELK_LoadSceneA(again);
  if (reloaded == nullptr) __builtin_trap();
  const std::vector<uint8_t> second = save(reloaded, room);
  const bool comparable = clut8 && !elementsShareAPosition(reloaded);
  freeScene(reloaded);
  if (comparable && second != first) __builtin_trap();
  return 0;
}
