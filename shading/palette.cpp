// Palette records: made from a host colour table, with the search structures asked for.
#include "xelk/palette.h"

#include "platform/boolean_tag.h"
#include "shading/color_table.h"
#include "xelk/memory.h"
#include "xelk/palette_search.h"

// Copies a host colour table into a record of its own, so the palette does not depend on the
// source afterwards. Beside the raw words it stores one gun per colour component, and on request
// it adds an octree or a hash built from the copy. XELK_FreePalette releases all of it, half-built
// records included.
Palette* XELK_AllocPaletteA(const TagItem* tags) {
  const TagItem* colors = FindTagItem(XELKT_PaletteColors, tags);
  if (colors == nullptr || colors->ti_Data == 0) return nullptr;
  const auto* source = reinterpret_cast<const uint32_t*>(colors->ti_Data);
  const uint32_t count = colorTableCount(source);

  auto* palette = static_cast<Palette*>(XELK_calloc(1, sizeof(Palette)));
  if (palette == nullptr) return nullptr;
  // One leading word, three per colour and one trailing word: 256 colours take 770.
  const uint32_t words = 3 * count + 2;
  palette->Colors = static_cast<uint32_t*>(XELK_calloc(words, sizeof(uint32_t)));
  // A palette of no colours has no guns; calloc may answer that request with null.
  palette->Guns = static_cast<int32_t*>(XELK_calloc(3 * count, sizeof(int32_t)));
  if (palette->Colors == nullptr || (palette->Guns == nullptr && count != 0)) {
    XELK_FreePalette(palette);
    return nullptr;
  }
  XELK_memcpy(palette->Colors, source, words * sizeof(uint32_t));
  for (uint32_t j = 0; j < 3 * count; ++j) palette->Guns[j] = gunOf(palette->Colors[1 + j]);

  // Either builder may return null and the palette is still returned, so check the field before
  // searching.
  if (booleanTag(XELKT_PaletteOctree, tags)) palette->Octree = XELK_CreateOctree(palette->Colors);
  if (booleanTag(XELKT_PaletteHash, tags)) palette->Hash = XELK_CreateHashTable(palette->Colors);
  return palette;
}

void XELK_FreePalette(Palette* palette) {
  if (palette == nullptr) return;
  XELK_free(palette->Colors);
  XELK_free(palette->Guns);
  XELK_FreeHashTable(palette->Hash);
  XELK_FreeOctree(palette->Octree);
  XELK_free(palette);
}
