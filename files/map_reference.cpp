#include "files/map_reference.h"

#include "scene/string_copy.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }

// Placeholders join the scene's map list like loaded maps, so a second reference shares the
// first and the scene frees them; without pixels they are only for looking at a file.
Map* placeholder(Scene* scene, const std::string& name) {
  auto* map = static_cast<Map*>(XELK_calloc(1, sizeof(Map)));
  if (map == nullptr) return nullptr;
  map->Name = copyString(name.c_str());
  if (map->Name == nullptr) {
    XELK_free(map);
    return nullptr;
  }
  if (scene != nullptr) {
    Map** link = &scene->Maps;
    while (*link != nullptr) link = &(*link)->Next;
    *link = map;
  }
  return map;
}

}  // namespace

Map* mapByName(const MapRequest& request, const std::string& name, MapPlane plane) {
  if (request.scene != nullptr) {
    if (Map* shared = XELK_GetMapA(request.scene, name.c_str(), nullptr)) return shared;
  }
  if (request.namesOnly) return placeholder(request.scene, name);
  void* memory = request.hook != nullptr ? request.hook(name.c_str()) : nullptr;
  int32_t raw = 0;
  const TagItem tags[] = {{XELKT_MapName, word(name.c_str())},
                          {XELKT_MapMemory, word(memory)},
                          {XELKT_MapScene, word(request.scene)},
                          {XELKT_MapBump, plane == MapPlane::Bump},
                          {XELKT_MapAlpha, plane == MapPlane::Alpha},
                          {XELKT_MapRaw, word(&raw)},
                          {TAG_DONE, 0}};
  Map* map = XELK_LoadMapA(tags);
  // The hook's block is the loader's: a map that took it raw keeps it.
  if (raw != 1) XELK_free(memory);
  return map;
}
