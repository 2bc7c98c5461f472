// XELK_LoadMapA on arbitrary bytes in memory. The first byte picks the colour model and the
// planes asked for; the rest is the picture. Its FORM size is cut to the bytes there are, as a
// memory source's must be, and the block is a raw map's size at least, as a raw fallback needs.
// The host frees the block by the rule of xelk/map.h, so the sanitizers see a second free or a
// leak.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_inputs.h"
#include "xelk/color_model.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/palette.h"
#include "xelk/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t options = data[0];
  ++data;
  --size;
  XELK_SetRenderColorModel(options & 1 ? XELK_RGB15 : XELK_CLUT8);

  const size_t blockSize = std::max<size_t>(size, 256 * 256 * 2);
  auto* block = static_cast<uint8_t*>(XELK_malloc(static_cast<uint32_t>(blockSize)));
  if (!block) return 0;
  std::memcpy(block, data, size);
  fitFormSize(block, size);

  Scene scene{};
  scene.Palette = fuzzPalette();
  const bool withScene = options & 2;
  const bool wantMip = (options >> 4) & 1;

  int32_t error = 1, raw = 7;
  uint32_t reason = MRReasonCount;
  const TagItem tags[] = {
      {XELKT_MapMemory, reinterpret_cast<uintptr_t>(block)},
      {XELKT_MapName, reinterpret_cast<uintptr_t>("fuzz")},
      {XELKT_MapError, reinterpret_cast<uintptr_t>(&error)},
      {XELKT_MapRaw, reinterpret_cast<uintptr_t>(&raw)},
      {XELKT_MapReason, reinterpret_cast<uintptr_t>(&reason)},
      {XELKT_MapScene, reinterpret_cast<uintptr_t>(withScene ? &scene : nullptr)},
      {XELKT_MapBump, (options >> 2) & 1u},
      {XELKT_MapAlpha, (options >> 3) & 1u},
      {XELKT_MapMip, wantMip},
      {XELKT_MapMipLevels, uintptr_t{options} >> 5},
      {TAG_DONE, 0}};
  Map* map = XELK_LoadMapA(tags);
  // Failure is null and -1; only a failed mip request returns the map with -1. A map read from a
  // picture has no reason, one taken raw has one; a failure always has one.
  const bool reported = map ? error == 0 || (error == -1 && wantMip) : error == -1;
  const bool tookRaw = map && raw == 1;
  const bool consistent = (raw == 0 || raw == 1) && (map || raw == 0) && reason < MRReasonCount &&
                          (error == 0 ? (reason == MRNone) != tookRaw : reason != MRNone);
  if (!reported || !consistent) __builtin_trap();
  if (map && !scene.Maps) XELK_FreeMap(map);
  while (Map* owned = scene.Maps) {
    scene.Maps = owned->Next;
    XELK_FreeMap(owned);
  }
  // The block is the caller's unless a map took it raw.
  if (!tookRaw) XELK_free(block);
  return 0;
}
