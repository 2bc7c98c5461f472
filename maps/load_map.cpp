// Loading a map: texels from an ILBM picture or a raw block, then the planes asked for.
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "maps/bump_plane.h"
#include "maps/engine_block.h"
#include "maps/read_file.h"
#include "maps/texel_format.h"
#include "platform/boolean_tag.h"
#include "xelk/map.h"
#include "xelk/scene.h"

namespace {

enum : uint32_t { RawSide = 256 };

struct MapFree {
  void operator()(Map* map) const { XELK_FreeMap(map); }
};
using MapHolder = std::unique_ptr<Map, MapFree>;

char* copyOf(const char* name) {
  const size_t bytes = std::strlen(name) + 1;
  auto copy = allocateBlock<char>(bytes);
  if (copy) std::memcpy(copy.get(), name, bytes);
  return copy.release();
}

// The first 256 × 256 texels of the file.
void* readRawFile(const char* name, uint32_t texelSize) {
  const size_t bytes = size_t{RawSide} * RawSide * texelSize;
  auto texels = allocateBlock<uint8_t>(bytes);
  if (!texels) return nullptr;
  const ReadFile file = openToRead(name);
  if (!file || std::fread(texels.get(), 1, bytes, file.get()) != bytes) return nullptr;
  return texels.release();
}

void setShapeFlags(Map& map) {
  if (map.Width == map.Height) {
    map.Flags |= MFSquare;
    if (map.Width == RawSide) map.Flags |= MF256;
  }
  if (std::has_single_bit(map.Width) && std::has_single_bit(map.Height)) {
    map.Flags |= MFPowerOfTwo;
    map.WidthShift = static_cast<uint32_t>(std::countr_zero(map.Width));
    map.HeightShift = static_cast<uint32_t>(std::countr_zero(map.Height));
    map.WidthMask = map.Width - 1;
    map.HeightMask = map.Height - 1;
  }
}

void appendTo(Scene& scene, Map* map) {
  Map** link = &scene.Maps;
  while (*link) link = &(*link)->Next;
  *link = map;
}

}  // namespace

Map* XELK_LoadMapA(const TagItem* tags) {
  const auto* name = reinterpret_cast<const char*>(GetTagData(XELKT_MapName, 0, tags));
  void* memory = reinterpret_cast<void*>(GetTagData(XELKT_MapMemory, 0, tags));
  auto* error = reinterpret_cast<int32_t*>(GetTagData(XELKT_MapError, 0, tags));
  auto* scene = reinterpret_cast<Scene*>(GetTagData(XELKT_MapScene, 0, tags));
  const bool wantBump = booleanTag(XELKT_MapBump, tags);
  const bool wantAlpha = booleanTag(XELKT_MapAlpha, tags);
  const bool wantMip = booleanTag(XELKT_MapMip, tags);
  const auto mostLevels = static_cast<uint32_t>(GetTagData(XELKT_MapMipLevels, 65535, tags));
  const auto result = [error](Map* map, int32_t code) {
    if (error) *error = code;
    return map;
  };

  // Without a colour model texels have no format; without a name or memory there is no source.
  const uint32_t texelSize = currentTexelSize();
  if (texelSize == 0 || (!name && !memory)) return result(nullptr, -1);
  Palette* palette = scene ? scene->Palette : nullptr;

  MapHolder map(static_cast<Map*>(XELK_malloc(sizeof(Map))));
  if (!map) return result(nullptr, -1);
  if (name && !(map->Name = copyOf(name))) return result(nullptr, -1);

  // Texels: an ILBM picture, or else a raw 256 × 256 block, which has no extra row.
  bool raw = false;
  if (memory) {
    map->Pixels = XELK_LoadMapIFF(nullptr, memory, &map->Width, &map->Height, palette);
    if (!map->Pixels) {
      map->Pixels = memory;  // owned by the map from now on
      raw = true;
    }
  } else {
    map->Pixels = XELK_LoadMapIFF(map->Name, nullptr, &map->Width, &map->Height, palette);
    if (!map->Pixels) {
      if (!(map->Pixels = readRawFile(map->Name, texelSize))) return result(nullptr, -1);
      raw = true;
    }
  }
  if (raw) map->Width = map->Height = RawSide;

  if (wantBump) {
    map->Bump = makeBumpPlane(static_cast<const uint8_t*>(map->Pixels), map->Width, map->Height,
                              raw ? map->Height : map->Height + 1);
    if (!map->Bump) return result(nullptr, -1);
    map->Flags |= MFBump;
  }
  setShapeFlags(*map);
  map->PixelSize = texelSize;

  // From here the map belongs to the scene when one is given; without one, a map that cannot
  // get its alpha plane has no owner and is freed.
  Map* loaded = map.get();
  if (scene) appendTo(*scene, map.release());
  if (wantAlpha && !XELK_AddAlpha8ToMap(loaded)) return result(nullptr, -1);
  map.release();
  if (wantMip && !XELK_AddMipToMap(loaded, mostLevels)) return result(loaded, -1);
  return result(loaded, 0);
}
