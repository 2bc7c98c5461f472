// The CLUT8 members named after their effect bits: each is the family template instantiated for
// the bits its name spells, flattened into one function so that set-up, row walk and span loop
// of a member are compiled together with no calls between them. Each is aligned to a cache line,
// so that changes elsewhere in the engine do not move its pixel loops across the processor's
// fetch blocks (moved by 32 bytes, textured Gouraud at 32-pixel cells took 10 % longer).
#include "raster/clut8/clut8_face.h"
#include "raster/clut8/clut8_member_names.h"
#include "xelk/clut8_faces.h"

#define XELK_DEFINE_CLUT8_FACE(name)                                           \
  [[gnu::flatten, gnu::aligned(64)]] void XELK_CLUT8##name##Face(Face* face) { \
    clut8::drawFace<clut8EffectsOfName(#name)>(face);                          \
  }                                                                            \
  static_assert(clut8NameMatchesGrid(clut8EffectsOfName(#name), "XELK_CLUT8" #name "Face"));
XELK_CLUT8_EFFECT_FACES(XELK_DEFINE_CLUT8_FACE)
