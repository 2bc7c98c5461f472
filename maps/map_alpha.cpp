// The alpha plane of a map. The map's own texel size tells its format, so a map is never read
// in a colour model other than the one it was loaded in.
#include <cstring>

#include "maps/engine_block.h"
#include "xelk/map.h"

uint8_t* XELK_AddAlpha8ToMap(Map* map) {
  if (!map) return nullptr;
  const size_t rowBytes = map->Width;
  auto alpha = allocateBlock<uint8_t>(uint64_t{map->Width} * (uint64_t{map->Height} + 1));
  if (!alpha) return nullptr;
  if (map->PixelSize == 2) {
    const auto* texels = static_cast<const uint16_t*>(map->Pixels);
    for (size_t i = 0; i < size_t{map->Width} * map->Height; ++i) {
      const uint32_t t = texels[i];
      alpha.get()[i] = static_cast<uint8_t>(
          ((((t >> 10) & 31) << 3) + (((t >> 5) & 31) << 3) + ((t & 31) << 3)) / 3);
    }
  }
  std::memcpy(alpha.get() + size_t{map->Height} * rowBytes, alpha.get(), rowBytes);
  XELK_free(map->Alpha8);  // a plane made before is replaced, not lost
  map->Alpha8 = alpha.release();
  map->Flags |= MFAlpha;
  return map->Alpha8;
}
