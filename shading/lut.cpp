// Shared LUT records: made once per distinct request in a scene and counted by their holders.
#include "xelk/lut.h"

#include "platform/boolean_tag.h"
#include "shading/lut_types.h"
#include "shading/table_pens.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

// The palette takes no part: the tables of one scene are built from its one palette.
bool sameRequest(const LUT& lut, const LUT& request) {
  // All four fields count even for types that ignore them, so two LUTShade requests that differ
  // only in Level get separate records.
  return lut.Type == request.Type && lut.Level == request.Level &&
         lut.LevelEnd == request.LevelEnd && lut.TintColor == request.TintColor;
}

}  // namespace

// A missing palette tag is refused outright, while a tag holding null passes until a table has to
// be built from it. Each success gives the caller one use, to be given back through XELK_FreeLUTA.
LUT* XELK_AllocLUTA(const TagItem* tags) {
  const TagItem* paletteTag = FindTagItem(XELKT_LUTPalette, tags);
  if (paletteTag == nullptr) return nullptr;
  const auto* palette = reinterpret_cast<const Palette*>(paletteTag->ti_Data);
  LUT request{};
  request.Type = static_cast<uint32_t>(GetTagData(XELKT_LUTType, 0, tags));
  request.Level = static_cast<int32_t>(GetTagData(XELKT_LUTLevel, 0, tags));
  request.LevelEnd = static_cast<int32_t>(GetTagData(XELKT_LUTLevelEnd, 0, tags));
  request.TintColor = static_cast<uint32_t>(GetTagData(XELKT_LUTColor, 0, tags));
  auto* scene = reinterpret_cast<Scene*>(GetTagData(XELKT_LUTScene, 0, tags));

  if (scene != nullptr) {
    for (LUT* cached = scene->LUTs; cached != nullptr; cached = cached->Next) {
      if (sameRequest(*cached, request)) {
        ++cached->UseCount;
        return cached;
      }
    }
  }
  // Checked after the search because a cached record needs no palette; LUTBlank and types without
  // a table do without one too.
  if (palette == nullptr && lutReadsPalette(request.Type)) return nullptr;

  auto* lut = static_cast<LUT*>(XELK_calloc(1, sizeof(LUT)));
  if (lut == nullptr) return nullptr;
  lut->Type = request.Type;
  lut->Level = request.Level;
  lut->LevelEnd = request.LevelEnd;
  lut->TintColor = request.TintColor;
  if (lutHasTable(lut->Type)) {
    lut->Table = static_cast<uint8_t*>(XELK_malloc(kTableSize));
    if (lut->Table == nullptr) {
      XELK_free(lut);
      return nullptr;
    }
    fillLUTTable(*lut, palette, lut->Table);
  }
  if (scene != nullptr) {
    lut->Next = scene->LUTs;
    scene->LUTs = lut;
  }
  ++lut->UseCount;
  return lut;
}

// Gives back one use and releases the record with the last one, or at once under
// XELKT_LUTFreeForce, whatever holders remain. A record in a scene's list needs XELKT_LUTFreeScene
// at that point, or the list would keep a pointer to freed memory.
void XELK_FreeLUTA(LUT* lut, const TagItem* tags) {
  const bool force = booleanTag(XELKT_LUTFreeForce, tags);
  if (lut == nullptr) return;
  if (--lut->UseCount > 0 && !force) return;
  auto* scene = reinterpret_cast<Scene*>(GetTagData(XELKT_LUTFreeScene, 0, tags));
  if (scene != nullptr) {
    // A record that is not in the list leaves the list alone.
    for (LUT** link = &scene->LUTs; *link != nullptr; link = &(*link)->Next) {
      if (*link == lut) {
        *link = lut->Next;
        break;
      }
    }
  }
  XELK_free(lut->Table);
  XELK_free(lut);
}
