// XELK_LoadLightEffectA on arbitrary bytes in memory. The first byte picks the colour model,
// a palette, raw maps from a hook and whether the effects go into a scene; the rest is the file,
// its FORM size cut to the bytes there are. Effects that load are saved one by one and each
// saved file must load back as one effect.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "xelk/color_model.h"
#include "xelk/light_effect.h"
#include "xelk/light_effect_file.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/scene.h"
#include "xelk/scene_file.h"
#include "xelk/scene_ops.h"

namespace {

const TagItem kFreeAll[] = {{XELKT_LEffectFreeAll, 1}, {TAG_DONE, 0}};

// Effects loaded without a scene own their maps and tables.
void freeAlone(LightEffect* effects) {
  for (LightEffect* effect = effects; effect != nullptr; effect = effect->Next) {
    for (LEffectElement* element = effect->Elements; element != nullptr; element = element->Next) {
      XELK_FreeMap(element->Map);
      if (element->LUT != nullptr) XELK_FreeLUTA(element->LUT, nullptr);
    }
  }
  XELK_FreeLightEffectA(effects, kFreeAll);
}

// The scene the effects join: an empty one, loaded from the smallest file there is.
Scene* emptyScene() {
  static const uint8_t kFile[] = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'X', 'E', 'L', 'K'};
  const TagItem tags[] = {{XELKT_LoadBuffer, reinterpret_cast<uintptr_t>(kFile)}, {TAG_DONE, 0}};
  return XELK_LoadSceneA(tags);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const uint8_t options = data[0];
  const bool clut8 = (options & 1) == 0;
  XELK_SetRenderColorModel(clut8 ? XELK_CLUT8 : XELK_RGB15);
  std::vector<uint8_t> image(data + 1, data + size);
  fitImage(image);
  Scene* scene = options & 4 ? emptyScene() : nullptr;
  if (scene != nullptr) scene->Palette = options & 2 && clut8 ? fuzzPalette() : nullptr;

  int32_t error = 7;
  const TagItem tags[] = {
      {XELKT_LELoadBuffer, reinterpret_cast<uintptr_t>(image.data())},
      {XELKT_LELoadError, reinterpret_cast<uintptr_t>(&error)},
      {XELKT_LELoadPalette,
       reinterpret_cast<uintptr_t>(options & 2 && clut8 ? fuzzPalette() : nullptr)},
      {XELKT_LELoadMapHook, reinterpret_cast<uintptr_t>(options & 8 ? &rawMapHook : nullptr)},
      {XELKT_LELoadScene, reinterpret_cast<uintptr_t>(scene)},
      {TAG_DONE, 0}};
  LightEffect* loaded = XELK_LoadLightEffectA(tags);
  if (error != 0 && (error != -1 || loaded != nullptr)) __builtin_trap();
  if (scene != nullptr && loaded != nullptr && scene->LightEffects != loaded) __builtin_trap();

  // In a scene the effects loaded back join the same list: only the first ones are saved.
  size_t count = 0;
  for (LightEffect* effect = loaded; effect != nullptr; effect = effect->Next) ++count;
  LightEffect* effect = loaded;
  for (size_t i = 0; i < count; ++i, effect = effect->Next) {
    std::vector<uint8_t> saved(2 * image.size() + 64);
    const TagItem toMemory[] = {{XELKT_LESaveBuffer, reinterpret_cast<uintptr_t>(saved.data())},
                                {TAG_DONE, 0}};
    saved.resize(XELK_SaveLightEffectA(effect, toMemory));
    if (saved.empty()) __builtin_trap();
    // Element maps are found by name among the scene's, or loaded from the hook's raw blocks.
    const TagItem back[] = {{XELKT_LELoadBuffer, reinterpret_cast<uintptr_t>(saved.data())},
                            {XELKT_LELoadMapHook, reinterpret_cast<uintptr_t>(&rawMapHook)},
                            {XELKT_LELoadScene, reinterpret_cast<uintptr_t>(scene)},
                            {TAG_DONE, 0}};
    LightEffect* again = XELK_LoadLightEffectA(back);
    if (again == nullptr || again->Next != nullptr) __builtin_trap();
    if (scene == nullptr) freeAlone(again);
  }
  if (scene != nullptr) {
    XELK_FreeScene(scene);
  } else {
    freeAlone(loaded);
  }
  return 0;
}
