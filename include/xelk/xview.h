// Views: the drawing targets that scenes are rendered into, with their pixel buffers and, in
// blend mode, a second buffer each frame is drawn into before it is blended into the first.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct Palette Palette;
typedef struct Scene Scene;

typedef struct XView XView;
struct XView {
  uint32_t Width;          // pixels; also the row stride of every buffer
  uint32_t Height;         // pixels
  uint32_t PixelSize;      // bytes per pixel, the colour model's when the view was made
  void* Chunky;            // the displayed buffer, Width × Height pixels
  void* Buffer1;           // blend mode: the same block as Chunky
  void* Buffer2;           // blend mode: the buffer each frame is drawn into
  uint8_t* MixLUT;         // blend mode in CLUT8: the 64 KB mix table, owned
  uint32_t Flags;          // XViewBlend
  float* ZBuffer;          // shadow depth per pixel, made on demand
  uint8_t* StencilBuffer;  // shadow stencil per pixel, made on demand
};

// XView Flags.
enum XELK_ENUM_TYPE(uint32_t) {
  XViewBlend = 1,
};

enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_XViewWidth = 0x803D0D00,
  XELKT_XViewHeight = 0x803D0D01,
  XELKT_XViewBlend = 0x803D0D02,       // Boolean, low 16 bits
  XELKT_XViewPalette = 0x803D0D03,     // the palette of the mix table
  XELKT_XViewNewPalette = 0x803D0D04,  // Boolean, low 16 bits: rebuild the mix table
};

// A view of the tags' size in the current colour model, zero-filled; null when a size is
// missing, when blend mode is asked in CLUT8 without a palette, before a colour model is set,
// or when memory runs out (nothing is left allocated then).
XView* XELK_AllocXViewA(const TagItem* tags);
// Changes size, blend mode or palette. 1 on success; 0 unchanged when blend mode is asked in
// CLUT8 without a palette; 0 with buffers partly released when memory runs out (the view must
// not be drawn into until an update succeeds). Surviving buffers keep their pixels.
uint32_t XELK_UpdateXViewA(XView* view, const TagItem* tags);
// A null view is ignored.
void XELK_FreeXView(XView* view);
// Fills the buffer the next frame is drawn into with the scene's background.
void XELK_ClearXView(Scene* scene, XView* view);

XELK_END_C_DECLS
