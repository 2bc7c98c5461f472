// Mip levels of a map: each level halves both sides by 2 × 2 box filtering, and carries an
// extra row like level 0. Only RGB15 maps (told by their own texel size) get levels built.
#include <algorithm>
#include <cstring>

#include "maps/engine_block.h"
#include "xelk/map.h"

namespace {

uint32_t channelMean(uint32_t a, uint32_t b, uint32_t c, uint32_t d, unsigned shift) {
  const auto channel = [shift](uint32_t texel) { return (texel >> shift) & 31; };
  return ((channel(a) + channel(b) + channel(c) + channel(d) + 1) >> 2) << shift;
}

// Level `to` (width × height plus its extra row) from the level above, twice as wide and high.
void halve(const uint16_t* from, uint16_t* to, size_t width, size_t height) {
  const size_t fromWidth = 2 * width;
  for (size_t y = 0; y < height; ++y) {
    const uint16_t* top = from + 2 * y * fromWidth;
    const uint16_t* bottom = top + fromWidth;
    for (size_t x = 0; x < width; ++x) {
      const uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
      to[y * width + x] = static_cast<uint16_t>(channelMean(a, b, c, d, 10) +
                                                channelMean(a, b, c, d, 5) + channelMean(a, b, c, d, 0));
    }
  }
  std::memcpy(to + height * width, to, width * sizeof(uint16_t));
}

}  // namespace

void* XELK_AddMipToMap(Map* map, uint32_t most) {
  if (!map || !(map->Flags & MFPowerOfTwo)) return nullptr;
  const uint32_t levels = std::min({map->WidthShift, map->HeightShift, most});

  if (map->PixelSize == 2) {
    uint64_t total = 0;
    for (uint32_t k = 0; k <= levels; ++k)
      total += uint64_t{map->Width >> k} * ((map->Height >> k) + 1);
    auto table = allocateBlock<void*>(uint64_t{levels} + 1);
    auto texels = allocateBlock<uint16_t>(total);
    if (!table || !texels) return nullptr;

    // Level 0 is copied without relying on an extra row in the old texels (a raw map has
    // none); its extra row is made here.
    const size_t width = map->Width, height = map->Height;
    std::memcpy(texels.get(), map->Pixels, width * height * sizeof(uint16_t));
    std::memcpy(texels.get() + width * height, texels.get(), width * sizeof(uint16_t));
    XELK_free(map->Pixels);
    map->Pixels = texels.release();
    XELK_free(map->MipTable);
    map->MipTable = table.release();

    auto* level = static_cast<uint16_t*>(map->Pixels);
    map->MipTable[0] = level;
    for (uint32_t k = 1; k <= levels; ++k) {
      uint16_t* next = level + size_t{map->Width >> (k - 1)} * ((map->Height >> (k - 1)) + 1);
      halve(level, next, map->Width >> k, map->Height >> k);
      map->MipTable[k] = next;
      level = next;
    }
  }
  map->Flags |= MFMip;
  map->MipLevels = levels;
  return map->Pixels;
}
