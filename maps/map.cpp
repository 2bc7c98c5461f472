// Map records: freeing and finding by name.
#include <cstring>

#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

void XELK_FreeMap(Map* map) {
  if (!map) return;
  XELK_free(map->Name);
  XELK_free(map->Pixels);
  XELK_free(map->Bump);
  XELK_free(map->Alpha8);
  // Only the table is freed: the levels it points to lie inside the Pixels block.
  XELK_free(map->MipTable);
  XELK_free(map);
}

Map* XELK_GetMapA(Scene* scene, const char* name, const TagItem* /*tags*/) {
  if (!scene || !name) return nullptr;
  for (Map* map = scene->Maps; map; map = map->Next) {
    // Maps without a name are passed over; of several with the same name, the first in the list is
    // returned.
    if (map->Name && std::strcmp(map->Name, name) == 0) return map;
  }
  return nullptr;
}
