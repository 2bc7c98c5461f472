// Palette animation over a list of palette keys.
#include "shading/color_table.h"
#include "xelk/memory.h"
#include "xelk/palette.h"
#include "xelk/palette_keys.h"

namespace {

// Brings a display palette to what a key list prescribes for a frame: one key's colours, a blend
// of two, or no change. Only the display's Colors are written, so its Guns and search structures
// keep their old content. PKFadedTo on a key carries the fade state from call to call.
constexpr uint32_t kFullCount = 256;
constexpr uint32_t kGuns = 3 * kFullCount;
constexpr uint32_t kTableWords = kGuns + 2;

bool isFull(const Palette* palette) { return colorTableCount(palette->Colors) == kFullCount; }

uint32_t show(Palette* display, const Palette* palette) {
  if (!isFull(palette)) return 0;
  XELK_memcpy(display->Colors, palette->Colors, kTableWords * sizeof(uint32_t));
  return 1;
}

}  // namespace

uint32_t XELK_SetPalette(Palette* display, PaletteKey* firstKey, uint32_t frame) {
  // Every write fills a whole 256-colour table: a smaller display table cannot take it.
  if (display == nullptr || firstKey == nullptr || !isFull(display)) return 0;
  PaletteKey* prev = nullptr;
  PaletteKey* next = firstKey;
  // Keys must be in ascending Frame order; of several on one frame the last wins.
  while (next != nullptr && next->Frame <= frame) {
    prev = next;
    next = next->Next;
  }

  if (prev == nullptr) return show(display, next->Palette);
  if (next == nullptr || prev->Frame == frame) return show(display, prev->Palette);

  if (prev->Palette != next->Palette && (next->Flags & PKFadeIn)) {
    if (!isFull(prev->Palette) || !isFull(next->Palette)) return 0;
    // The divisor cannot be zero, as next lies past frame and prev does not. At t = 0.5, guns 100
    // and 201 give 150, the cast dropping the fraction.
    const float t =
        static_cast<float>(frame - prev->Frame) / static_cast<float>(next->Frame - prev->Frame);
    const int32_t* from = prev->Palette->Guns;
    const int32_t* to = next->Palette->Guns;
    for (uint32_t k = 0; k < kGuns; ++k) {
      const int32_t gun = from[k] + static_cast<int32_t>(static_cast<float>(to[k] - from[k]) * t);
      display->Colors[1 + k] = static_cast<uint32_t>(gun) << 24;
    }
    next->Flags |= PKFadedTo;
    return 1;
  }

  // The last blend may have stopped short of this key's colours, so they are shown once in full
  // and the flag is cleared.
  if ((prev->Flags & PKFadedTo) && !(next->Flags & PKFadeIn)) {
    if (!show(display, prev->Palette)) return 0;
    prev->Flags &= ~PKFadedTo;
    return 1;
  }
  return 0;
}
