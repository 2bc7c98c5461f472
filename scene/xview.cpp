// Views: allocation, update and release.
#include "xelk/xview.h"

#include "platform/boolean_tag.h"
#include "scene/render_state.h"
#include "xelk/color_model.h"
#include "xelk/lut.h"
#include "xelk/memory.h"

namespace {

bool inCLUT8() { return XELK_RenderColorModel == XELK_CLUT8; }

// A zero-filled block of width × height elements of `size` bytes. Null when the element count
// does not fit in 32 bits: a wrapped count would make a block smaller than the view.
void* allocPerPixel(uint32_t width, uint32_t height, uint32_t size) {
  uint32_t count;
  if (__builtin_mul_overflow(width, height, &count)) return nullptr;
  return XELK_calloc(count, size);
}

// Frees each of the three pixel buffers once (Chunky and Buffer1 may be one block) and clears
// them.
void freePixelBuffers(XView* view) {
  if (view->Chunky != view->Buffer1) XELK_free(view->Chunky);
  XELK_free(view->Buffer1);
  XELK_free(view->Buffer2);
  view->Chunky = view->Buffer1 = view->Buffer2 = nullptr;
}

// A shadow buffer that exists is replaced by a zero-filled one of the new size.
template <typename T>
bool remake(T** buffer, uint32_t width, uint32_t height) {
  if (*buffer == nullptr) return true;
  XELK_free(*buffer);
  *buffer = static_cast<T*>(allocPerPixel(width, height, sizeof(T)));
  return *buffer != nullptr;
}

// Blend mode needs both pixel buffers and, in CLUT8, the mix table; what is there is kept.
bool makeBlendBuffers(XView* view, uint32_t width, uint32_t height, const Palette* palette) {
  // A displayed buffer that survives becomes Buffer1, keeping the picture on screen.
  if (view->Buffer1 == nullptr) view->Buffer1 = view->Chunky;
  if (view->Buffer1 == nullptr) view->Buffer1 = allocPerPixel(width, height, XELK_PixelSize);
  if (view->Buffer1 == nullptr) return false;
  if (view->Buffer2 == nullptr) view->Buffer2 = allocPerPixel(width, height, XELK_PixelSize);
  if (view->Buffer2 == nullptr) return false;
  if (inCLUT8() && view->MixLUT == nullptr) {
    view->MixLUT = XELK_PrecalcMixLUT(palette);
    if (view->MixLUT == nullptr) return false;
  }
  view->Chunky = view->Buffer1;
  return true;
}

// The buffers of an update's new size and mode: a new size replaces every pixel buffer and the
// shadow buffers that exist; then blend mode needs both pixel buffers (and the mix table), plain
// mode the displayed one.
bool makeBuffers(XView* view, uint32_t width, uint32_t height, uint32_t flags,
                 const Palette* palette) {
  if (width != view->Width || height != view->Height) {
    freePixelBuffers(view);
    if (!remake(&view->ZBuffer, width, height)) return false;
    if (!remake(&view->StencilBuffer, width, height)) return false;
  }
  if ((flags & XViewBlend) != 0) return makeBlendBuffers(view, width, height, palette);
  if (view->Chunky == nullptr) view->Chunky = allocPerPixel(width, height, XELK_PixelSize);
  return view->Chunky != nullptr;
}

void freeSizedBuffers(XView* view) {
  freePixelBuffers(view);
  XELK_free(view->ZBuffer);
  XELK_free(view->StencilBuffer);
  view->ZBuffer = nullptr;
  view->StencilBuffer = nullptr;
}

}  // namespace

XView* XELK_AllocXViewA(const TagItem* tags) {
  const TagItem* width = FindTagItem(XELKT_XViewWidth, tags);
  const TagItem* height = FindTagItem(XELKT_XViewHeight, tags);
  if (width == nullptr || height == nullptr) return nullptr;
  const auto* palette = reinterpret_cast<const Palette*>(GetTagData(XELKT_XViewPalette, 0, tags));
  const bool blend = booleanTag(XELKT_XViewBlend, tags);
  if (blend && palette == nullptr && inCLUT8()) return nullptr;
  // Before a colour model is set the pixel size is 0: such a view could hold no pixel.
  if (XELK_PixelSize == 0) return nullptr;

  auto* view = static_cast<XView*>(XELK_calloc(1, sizeof(XView)));
  if (view == nullptr) return nullptr;
  view->Width = static_cast<uint32_t>(width->ti_Data);
  view->Height = static_cast<uint32_t>(height->ti_Data);
  view->PixelSize = XELK_PixelSize;
  view->Flags = blend ? uint32_t{XViewBlend} : 0;
  bool made;
  if (blend) {
    made = makeBlendBuffers(view, view->Width, view->Height, palette);
  } else {
    view->Chunky = allocPerPixel(view->Width, view->Height, view->PixelSize);
    made = view->Chunky != nullptr;
  }
  if (!made) {
    XELK_FreeXView(view);
    return nullptr;
  }
  return view;
}

uint32_t XELK_UpdateXViewA(XView* view, const TagItem* tags) {
  if (view == nullptr) return 0;
  uint32_t width = view->Width;
  uint32_t height = view->Height;
  uint32_t flags = view->Flags;
  if (const TagItem* tag = FindTagItem(XELKT_XViewWidth, tags)) {
    width = static_cast<uint32_t>(tag->ti_Data);
  }
  if (const TagItem* tag = FindTagItem(XELKT_XViewHeight, tags)) {
    height = static_cast<uint32_t>(tag->ti_Data);
  }
  const auto* palette = reinterpret_cast<const Palette*>(GetTagData(XELKT_XViewPalette, 0, tags));

  if (FindTagItem(XELKT_XViewBlend, tags) != nullptr) {
    if (booleanTag(XELKT_XViewBlend, tags)) {
      if (palette == nullptr && inCLUT8()) return 0;
      flags |= XViewBlend;
    } else {
      flags &= ~XViewBlend;
    }
  }
  if (booleanTag(XELKT_XViewNewPalette, tags) && inCLUT8()) {
    XELK_free(view->MixLUT);
    view->MixLUT = nullptr;
  }
  if ((view->Flags & XViewBlend) != 0 && (flags & XViewBlend) == 0) {
    XELK_free(view->Buffer2);
    XELK_free(view->MixLUT);
    view->Buffer2 = nullptr;
    view->MixLUT = nullptr;
    view->Chunky = view->Buffer1;
    view->Buffer1 = nullptr;
  }
  const bool resized = width != view->Width || height != view->Height;
  if (!makeBuffers(view, width, height, flags, palette)) {
    // Blocks of the new size must not stay in a record that keeps the old one.
    if (resized) freeSizedBuffers(view);
    return 0;
  }
  view->Flags = flags;
  view->Width = width;
  view->Height = height;
  return 1;
}

// Every block is freed once whatever the flags say, so a view left half-built by a failed
// update is released whole too.
void XELK_FreeXView(XView* view) {
  if (view == nullptr) return;
  freeSizedBuffers(view);
  XELK_free(view->MixLUT);
  XELK_free(view);
}
