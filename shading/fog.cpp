// The scene's fog attributes, its depth table and its tint table.
#include "xelk/fog.h"

#include <algorithm>

#include "xelk/lut.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

// Which table a changed attribute makes due.
enum Rebuild : uint8_t {
  // The values are bits, so one call can collect the needs of several attributes and rebuild each
  // table once at the end.
  kNoTable = 0,
  kDepthTable = 1,
  kTintTable = 2,
};

// One attribute: how its tag's data is stored and how it is read back. A null `load` is an
// attribute that is set only; `flag` ones are answered as 16-bit words.
struct FogAttr {
  uint32_t tag;
  uint8_t rebuild;
  void (*store)(Scene&, uintptr_t data);
  uint32_t (*load)(const Scene&);
  bool flag;
};

// Bit is a template parameter because the lambdas must convert to plain function pointers and so
// cannot capture a run-time value.
template <uint32_t Bit>
constexpr FogAttr flagAttr(uint32_t tag) {
  return {tag, kNoTable,
          [](Scene& s, uintptr_t data) { s.Flags = data != 0 ? s.Flags | Bit : s.Flags & ~Bit; },
          [](const Scene& s) -> uint32_t { return (s.Flags & Bit) != 0 ? 1 : 0; }, true};
}

uint32_t fogMode(const Scene& scene) { return (scene.Flags & SceneFogModeMask) >> FogModeShift; }

uint32_t word(uintptr_t data) { return static_cast<uint32_t>(data); }
// Distances and levels may be negative: data of 0xFFFFFFFF is stored as -1 and read back as the
// same 32 bits.
int32_t signedWord(uintptr_t data) { return static_cast<int32_t>(data); }

constexpr FogAttr kFogAttrs[] = {
    {XELKT_FogColor, kTintTable, [](Scene& s, uintptr_t d) { s.FogColor = word(d); },
     [](const Scene& s) { return s.FogColor; }, false},
    {XELKT_FogMinDistance, kDepthTable,
     [](Scene& s, uintptr_t d) { s.FogMinDistance = signedWord(d); },
     [](const Scene& s) { return static_cast<uint32_t>(s.FogMinDistance); }, false},
    {XELKT_FogMaxDistance, kDepthTable,
     [](Scene& s, uintptr_t d) { s.FogMaxDistance = signedWord(d); },
     [](const Scene& s) { return static_cast<uint32_t>(s.FogMaxDistance); }, false},
    {XELKT_FogMinLevel, kTintTable, [](Scene& s, uintptr_t d) { s.FogMinLevel = signedWord(d); },
     [](const Scene& s) { return static_cast<uint32_t>(s.FogMinLevel); }, false},
    {XELKT_FogMaxLevel, kTintTable, [](Scene& s, uintptr_t d) { s.FogMaxLevel = signedWord(d); },
     [](const Scene& s) { return static_cast<uint32_t>(s.FogMaxLevel); }, false},
    {XELKT_FogMode, kDepthTable,
     [](Scene& s, uintptr_t d) {
       // The shifted mode is masked, so excess bits in the tag's data cannot spill into the other
       // scene flags.
       s.Flags = (s.Flags & ~SceneFogModeMask) | ((word(d) << FogModeShift) & SceneFogModeMask);
     },
     fogMode, false},
    {XELKT_FogPalette, kTintTable, [](Scene&, uintptr_t) {}, nullptr, false},
    flagAttr<SceneFogFlagA>(XELKT_FogFlagA),
    flagAttr<SceneFogFlagB>(XELKT_FogFlagB),
};

// Clearing the pointer matters when the following allocation fails: the scene must not go on
// holding a released table.
void releaseTintTable(Scene& scene) {
  const TagItem fromScene[] = {{XELKT_LUTFreeScene, reinterpret_cast<uintptr_t>(&scene)},
                               {TAG_DONE, 0}};
  XELK_FreeLUTA(scene.FogLUT, fromScene);
  scene.FogLUT = nullptr;
}

// Depths below the minimum distance have level 0, depths beyond the maximum 255, in that order;
// the linear mode ramps in 256 steps over the depths between. Other modes leave those entries.
// Intermediates are 64-bit, so no distance can wrap an index or the ramp.
void fillDepthTable(uint8_t* table, int32_t min, int32_t max, uint32_t mode) {
  constexpr int64_t kEnd = kFogDepths;
  const int64_t clearEnd = std::clamp<int64_t>(min, 0, kEnd);
  std::fill(table, table + clearEnd, 0);
  // Filling the far end second lets it win when the distances are reversed. With min 300 and max
  // 200, depths 201 to 299 are first cleared and then set to 255.
  const int64_t fullStart = std::clamp<int64_t>(int64_t{max} + 1, 0, kEnd);
  std::fill(table + fullStart, table + kEnd, 255);
  if (mode != FogLinear) return;
  // The extra 1 keeps the ramp below 255. For min 100 and max 355 the span is 256: depth 100 gets
  // 0, depth 228 gets 127 and depth 355 gets 254. If max lies below min the span may be 0 or
  // negative, but then the loop does not run and nothing is divided.
  const int64_t span = int64_t{max} - min + 1;
  const int64_t last = std::min<int64_t>(max, kEnd - 1);
  // A negative minimum starts the ramp part of the way up: with min -100 and max 155, depth 0
  // already has level 99.
  for (int64_t d = std::max<int64_t>(min, 0); d <= last; ++d) {
    table[d] = static_cast<uint8_t>((d - min) * 255 / span);
  }
}

}  // namespace

// Returns how many attributes were set. 0 stands for a null scene, a failed allocation or no
// matching tag; after a failed allocation the new attribute values stay stored.
uint32_t XELK_SetFogAttrsA(Scene* scene, const TagItem* tags) {
  if (scene == nullptr) return 0;
  uint32_t count = 0;
  uint8_t due = kNoTable;
  for (const FogAttr& attr : kFogAttrs) {
    const TagItem* item = FindTagItem(attr.tag, tags);
    if (item == nullptr) continue;
    attr.store(*scene, item->ti_Data);
    due |= attr.rebuild;
    ++count;
  }

  // The mode is read after the loop so that a FogMode tag of this very call counts. Switching fog
  // off drops both tables but keeps the attributes. When the mode is set again, its tag makes the
  // depth table due and the null FogLUT brings back the tint table.
  const uint32_t mode = fogMode(*scene);
  if (mode == FogOff) {
    XELK_free(scene->FogIndexTable);
    scene->FogIndexTable = nullptr;
    releaseTintTable(*scene);
    return count;
  }
  if ((due & kDepthTable) != 0) {
    if (scene->FogIndexTable == nullptr) {
      scene->FogIndexTable = static_cast<uint8_t*>(XELK_malloc(kFogDepths));
      if (scene->FogIndexTable == nullptr) return 0;
    }
    fillDepthTable(scene->FogIndexTable, scene->FogMinDistance, scene->FogMaxDistance, mode);
  }
  // A missing table is rebuilt even when no tint attribute changed, so a call after a failed
  // allocation tries again.
  if (scene->FogLUT == nullptr || (due & kTintTable) != 0) {
    releaseTintTable(*scene);
    // The palette is not kept in the scene. It is taken from this call's tags, and a rebuild
    // without XELKT_FogPalette passes 0.
    const TagItem lutTags[] = {
        {XELKT_LUTType, LUTTint},
        {XELKT_LUTLevel, static_cast<uint32_t>(scene->FogMinLevel)},
        {XELKT_LUTLevelEnd, static_cast<uint32_t>(scene->FogMaxLevel)},
        {XELKT_LUTColor, scene->FogColor},
        {XELKT_LUTScene, reinterpret_cast<uintptr_t>(scene)},
        {XELKT_LUTPalette, GetTagData(XELKT_FogPalette, 0, tags)},
        {TAG_DONE, 0},
    };
    scene->FogLUT = XELK_AllocLUTA(lutTags);
    if (scene->FogLUT == nullptr) return 0;
  }
  return count;
}

uint32_t XELK_GetFogAttrsA(Scene* scene, const TagItem* tags) {
  if (scene == nullptr) return 0;
  uint32_t count = 0;
  for (const FogAttr& attr : kFogAttrs) {
    if (attr.load == nullptr) continue;
    const TagItem* item = FindTagItem(attr.tag, tags);
    if (item == nullptr) continue;
    ++count;
    const uint32_t value = attr.load(*scene);
    // A tag with null data still counts in the result, since the count is raised before this test.
    if (item->ti_Data == 0) continue;  // no place to write the answer
    // Flags write only 16 bits, so the host's variable for a flag needs two bytes and for other
    // attributes four.
    if (attr.flag) {
      *reinterpret_cast<uint16_t*>(item->ti_Data) = static_cast<uint16_t>(value);
    } else {
      *reinterpret_cast<uint32_t*>(item->ti_Data) = value;
    }
  }
  return count;
}
