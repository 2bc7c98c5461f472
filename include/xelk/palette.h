// The palette colours are fitted to, and best-pen fitting: which of its pens is closest to a
// colour.
//
// A palette enters the engine as a host colour table of 32-bit words: word 0 holds the colour
// count in its high 16 bits and the first pen in its low 16 bits, then come count × 3 words (red,
// green, blue of each pen, the 8-bit gun value in the top byte of each word), then a zero word.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct HashTable HashTable;
typedef struct OctreeNode OctreeNode;
typedef struct ObjectEntity ObjectEntity;
typedef struct Scene Scene;

typedef struct Palette Palette;
struct Palette {
  uint32_t* Colors;    // copy of the host colour table, 3 × count + 2 words
  int32_t* Guns;       // 3 × count gun values 0..255: red, green, blue of each pen
  HashTable* Hash;     // or null
  OctreeNode* Octree;  // or null
};

enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_PaletteColors = 0x803D0B00,  // host colour table, required
  XELKT_PaletteHash = 0x803D0B01,    // build the hash table (boolean)
  XELKT_PaletteOctree = 0x803D0B02,  // build the octree (boolean)
};

// Null when the colour table is not given (or null) or the record, the colour copy or the guns
// cannot be allocated. A search structure that cannot be built is left null.
Palette* XELK_AllocPaletteA(const TagItem* tags);
void XELK_FreePalette(Palette* palette);

// Builds the squares table the hash and exact searches use; called once before fitting.
void XELK_InitFFBPpower2(void);

// The pen closest to (r, g, b), each 0..255, among the palette's fitting pens: through the octree
// if there is one, else the hash table, else an exact search over all fitting pens. A palette
// without colours answers 0.
uint32_t XELK_FastFitBestPen(const Palette* palette, int32_t r, int32_t g, int32_t b);

// Set the entity's ColorPen and the scene's BackPen from their colours.
void XELK_UpdateObjectColorIndex(ObjectEntity* entity, const Palette* palette);
void XELK_UpdateBackColorIndex(Scene* scene, const Palette* palette);

XELK_END_C_DECLS
