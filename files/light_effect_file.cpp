// Light-effect files: loading every effect of a file (optionally into a scene) and saving one.
#include "xelk/light_effect_file.h"
#include "files/big_endian.h"
#include "files/chunk_id.h"
#include "files/chunk_sink.h"
#include "files/chunk_source.h"
#include "files/effect_chunks.h"
#include "xelk/light_effect.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/scene.h"

namespace {

// Loads and saves light effects through one body for files and one for memory blocks alike; a file
// name wins over a buffer when both tags are given. Loading lets EffectChunks build a list,
// finishes the effects, and only then hangs the list on the scene, so a failed load leaves the
// scene's own list as it was. The error variable gets 0 or -1.
constexpr uint32_t kVersId = chunkId("VERS");

template <typename Pointer>
Pointer tagPointer(uint32_t tag, const TagItem* tags) {
  return reinterpret_cast<Pointer>(GetTagData(tag, 0, tags));
}

// Falls back to the caller's local, so the result can be written without a test; that local must
// live as long as the pointer is used.
int32_t* errorVariable(uint32_t tag, const TagItem* tags, int32_t& unused) {
  auto* error = tagPointer<int32_t*>(tag, tags);
  return error != nullptr ? error : &unused;
}

// Without a scene the maps and tables made for the effects are theirs alone: they go with them.
void freeLoaded(LightEffect* loaded, Scene* scene) {
  if (scene == nullptr) {
    for (LightEffect* effect = loaded; effect != nullptr; effect = effect->Next) {
      for (LEffectElement* element = effect->Elements; element != nullptr;
           element = element->Next) {
        XELK_FreeMap(element->Map);
        if (element->LUT != nullptr) XELK_FreeLUTA(element->LUT, nullptr);
      }
    }
  }
  const TagItem all[] = {{XELKT_LEffectFreeAll, 1}, {TAG_DONE, 0}};
  XELK_FreeLightEffectA(loaded, all);
}

// False on any fault; `loaded` is then null, else the effects (null for a file without any).
bool load(ChunkSource& source, const TagItem* tags, LightEffect*& loaded) {
  auto* scene = tagPointer<Scene*>(XELKT_LELoadScene, tags);
  auto* palette = tagPointer<Palette*>(XELKT_LELoadPalette, tags);
  const MapRequest maps{scene, tagPointer<MapHookFunction>(XELKT_LELoadMapHook, tags), false};
  loaded = nullptr;
  if (source.failed()) return false;
  // The list grows in `loaded` itself, so after a fault freeLoaded finds the effects made so far.
  EffectChunks chunks(&loaded, NewEffectPlace::Front, maps);
  bool read = source.begin();
  uint32_t id = 0, size = 0;
  while (read && source.next(id, size)) {
    const ChunkOutcome outcome = chunks.read(source, id, size);
    if (outcome == ChunkOutcome::Failed) read = false;
    if (outcome == ChunkOutcome::NotMine) read = source.skipRest(id != kVersId);
  }
  // The loop also ends when next returns false, so the source is asked whether that was a fault.
  read = read && !source.failed();
  source.close();
  if (!read || !finishEffects(loaded, scene, palette)) {
    freeLoaded(loaded, scene);
    loaded = nullptr;
    return false;
  }
  if (scene != nullptr) {
    // The new effects go behind those the scene already has.
    LightEffect** link = &scene->LightEffects;
    while (*link != nullptr) link = &(*link)->Next;
    *link = loaded;
  }
  return true;
}

}  // namespace

LightEffect* XELK_LoadLightEffectA(const TagItem* tags) {
  int32_t unused = 0;
  int32_t* error = errorVariable(XELKT_LELoadError, tags, unused);
  LightEffect* loaded = nullptr;
  // Stays false when neither a name nor a buffer is given, which then reports -1.
  bool read = false;
  if (const auto* name = tagPointer<const char*>(XELKT_LELoadFileName, tags)) {
    ChunkSource source(name);
    read = load(source, tags, loaded);
  } else if (const auto* memory = tagPointer<const uint8_t*>(XELKT_LELoadBuffer, tags)) {
    ChunkSource source(memory);
    read = load(source, tags, loaded);
  }
  *error = read ? 0 : -1;
  // Null with an error of 0 means the file was read but held no effects.
  return loaded;
}

uint32_t XELK_SaveLightEffectA(LightEffect* effect, const TagItem* tags) {
  int32_t unused = 0;
  int32_t* error = errorVariable(XELKT_LESaveError, tags, unused);
  uint32_t written = 0;
  const auto save = [effect](ChunkSink& sink) {
    // The suffix gives both returns one type, which the lambda's deduced result needs.
    if (sink.failed()) return 0u;
    sink.begin();
    uint8_t version[4];
    writeU32(version, kFileVersion);
    sink.chunk(kVersId, version, 4);
    writeEffect(sink, *effect, nullptr);
    return sink.finish();
  };
  // A null effect is turned away before a sink is made, and the 0 written reports as -1.
  if (effect == nullptr) {
    written = 0;
  } else if (const auto* name = tagPointer<const char*>(XELKT_LESaveFileName, tags)) {
    ChunkSink sink(name);
    written = save(sink);
  } else if (auto* memory = tagPointer<uint8_t*>(XELKT_LESaveBuffer, tags)) {
    ChunkSink sink(memory);
    written = save(sink);
  }
  *error = written != 0 ? 0 : -1;
  return written;
}
