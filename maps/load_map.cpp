// Loading a map: texels from an ILBM picture or a raw block, then the planes asked for.
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "maps/bump_plane.h"
#include "maps/engine_block.h"
#include "maps/ilbm_reader.h"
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

// The first 256 × 256 texels of the file, or null with `reason` set.
void* readRawFile(const char* name, uint32_t texelSize, MapReason& reason) {
  const size_t bytes = size_t{RawSide} * RawSide * texelSize;
  auto texels = allocateBlock<uint8_t>(bytes);
  if (!texels) {
    reason = MROutOfMemory;
    return nullptr;
  }
  const ReadFile file = openToRead(name);
  if (!file) {
    reason = MRCannotOpen;
    return nullptr;
  }
  if (std::fread(texels.get(), 1, bytes, file.get()) != bytes) {
    reason = MRShortRawFile;
    return nullptr;
  }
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

void removeFrom(Scene& scene, const Map* map) {
  for (Map** link = &scene.Maps; *link; link = &(*link)->Next) {
    if (*link == map) {
      *link = map->Next;
      return;
    }
  }
}

// The words a load reports through its tags, set before every return.
struct LoadReport {
  int32_t* error;
  int32_t* raw;
  uint32_t* reason;

  Map* finish(Map* map, MapReason why, bool tookRaw, bool failed) const {
    if (error) *error = failed ? -1 : 0;
    if (raw) *raw = map && tookRaw ? 1 : 0;
    if (reason) *reason = why;
    return map;
  }
  Map* fail(MapReason why) const { return finish(nullptr, why, false, true); }
};

}  // namespace

Map* XELK_LoadMapA(const TagItem* tags) {
  const auto* name = reinterpret_cast<const char*>(GetTagData(XELKT_MapName, 0, tags));
  void* memory = reinterpret_cast<void*>(GetTagData(XELKT_MapMemory, 0, tags));
  auto* scene = reinterpret_cast<Scene*>(GetTagData(XELKT_MapScene, 0, tags));
  const bool wantBump = booleanTag(XELKT_MapBump, tags);
  const bool wantAlpha = booleanTag(XELKT_MapAlpha, tags);
  const bool wantMip = booleanTag(XELKT_MapMip, tags);
  const auto mostLevels = static_cast<uint32_t>(GetTagData(XELKT_MapMipLevels, 65535, tags));
  const LoadReport report{reinterpret_cast<int32_t*>(GetTagData(XELKT_MapError, 0, tags)),
                          reinterpret_cast<int32_t*>(GetTagData(XELKT_MapRaw, 0, tags)),
                          reinterpret_cast<uint32_t*>(GetTagData(XELKT_MapReason, 0, tags))};

  // Without a colour model texels have no format; without a name or memory there is no source.
  const uint32_t texelSize = currentTexelSize();
  if (texelSize == 0) return report.fail(MRNoColorModel);
  if (!name && !memory) return report.fail(MRNoSource);
  Palette* palette = scene ? scene->Palette : nullptr;

  MapHolder map(static_cast<Map*>(XELK_malloc(sizeof(Map))));
  if (!map) return report.fail(MROutOfMemory);
  if (name && !(map->Name = copyOf(name))) return report.fail(MROutOfMemory);

  // Texels: an ILBM picture, or else a raw 256 × 256 block, which has no extra row. A picture
  // that runs out of memory fails the load rather than being taken raw.
  MapReason why = MRNone;
  map->Pixels = readIlbmPicture(memory ? nullptr : map->Name, memory, &map->Width, &map->Height,
                                palette, texelSize, why);
  const bool raw = !map->Pixels;
  if (raw) {
    if (why == MROutOfMemory) return report.fail(why);
    if (memory) {
      map->Pixels = memory;
    } else {
      // A file that is neither is refused for what is wrong with the picture, unless it is no
      // ILBM at all or memory ran out.
      MapReason rawWhy = MRNone;
      if (!(map->Pixels = readRawFile(map->Name, texelSize, rawWhy)))
        return report.fail(why == MRNotIlbm || rawWhy == MROutOfMemory ? rawWhy : why);
    }
    map->Width = map->Height = RawSide;
  }
  // A map holding the caller's block gives it back when the load fails: a null result always
  // leaves the block with the caller.
  const bool borrowed = raw && memory;
  const auto fail = [&map, &report, borrowed](MapReason failure) {
    if (borrowed) map->Pixels = nullptr;
    map.reset();
    return report.fail(failure);
  };

  if (wantBump) {
    map->Bump = makeBumpPlane(static_cast<const uint8_t*>(map->Pixels), map->Width, map->Height,
                              raw ? map->Height : map->Height + 1);
    if (!map->Bump) return fail(MROutOfMemory);
    map->Flags |= MFBump;
  }
  setShapeFlags(*map);
  map->PixelSize = texelSize;

  // A map goes to the scene's list before its alpha plane is made, and stays there when the
  // plane fails; one that holds the caller's block leaves the list again, as the block is not
  // the map's after a null result. Without a scene the map is freed.
  Map* loaded = map.get();
  if (scene) appendTo(*scene, loaded);
  if (wantAlpha && !XELK_AddAlpha8ToMap(loaded)) {
    if (scene && !borrowed) {
      map.release();
      return report.fail(MROutOfMemory);
    }
    if (scene) removeFrom(*scene, loaded);
    return fail(MROutOfMemory);
  }
  map.release();
  if (wantMip && !XELK_AddMipToMap(loaded, mostLevels))
    return report.finish(loaded, (loaded->Flags & MFPowerOfTwo) ? MROutOfMemory : MRMipSides, raw, true);
  return report.finish(loaded, why, raw, false);
}
