// Palette animation: a display palette shown from a list of palette keys, exactly at each key's
// frame and, where a key asks for it, faded into it from the key before.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

typedef struct Palette Palette;

typedef struct PaletteKey PaletteKey;
struct PaletteKey {
  PaletteKey* Next;         // ascending frames
  uint32_t Frame;           // frame at which the key's palette is shown exactly
  struct Palette* Palette;  // 256 colours
  uint32_t Flags;
};

// PaletteKey Flags.
enum XELK_ENUM_TYPE(uint32_t) {
  PKFadeIn = 0x1,   // fade into this key from the previous one
  PKFadedTo = 0x2,  // the display palette holds a fade towards this key
};

// Writes the display palette's colour words for the frame: 1 when it wrote them, 0 when nothing
// needed to change. Key palettes and the display palette must hold exactly 256 colours; a
// palette of another size makes the call write nothing and answer 0, as do a missing display
// palette or key list.
uint32_t XELK_SetPalette(Palette* display, PaletteKey* firstKey, uint32_t frame);

XELK_END_C_DECLS
