/*
 * Turns light-effect chunks into linked records and back. Reading is driven by the caller, one
 * chunk at a time, and depends on order: an effect chunk sets the current effect, an element chunk
 * the current element, and name and map chunks fill in whichever is current. finishEffects runs
 * once the list is complete, making the blend tables and sorting the elements. writeEffect emits
 * the chunks in the order the reader needs.
 */
#include "files/effect_chunks.h"

#include <string>

#include "files/big_endian.h"
#include "files/chunk_id.h"
#include "files/chunk_reading.h"
#include "scene/string_copy.h"
#include "xelk/light_effect.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/scene_file.h"

namespace {

constexpr uint32_t kLtef = chunkId("LTEF"), kLenm = chunkId("LENM"), kLeel = chunkId("LEEL"),
                   kLeen = chunkId("LEEN"), kLeem = chunkId("LEEM");
constexpr uint32_t kLtefSize = 4, kLeelSize = 16;

uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }

}  // namespace

ChunkOutcome EffectChunks::read(ChunkSource& source, uint32_t id, uint32_t size) {
  uint8_t bytes[kLargestFixedChunk];
  std::string name;
  switch (id) {
    case kLtef: {
      if (size != kLtefSize) return fail(SFRSize);
      if (!readFixed(source, size, bytes)) return fail(SFRPastEnd);
      auto* effect = static_cast<LightEffect*>(XELK_calloc(1, sizeof(LightEffect)));
      if (effect == nullptr) return fail(SFROutOfMemory);
      effect->UserValue = readU32(bytes);
      if (place_ == NewEffectPlace::Front) {
        effect->Next = *list_;
        *list_ = effect;
      } else {
        // Walking the links rather than the records lets an empty list work the same way: link is
        // then still list_ itself.
        LightEffect** link = list_;
        while (*link != nullptr) link = &(*link)->Next;
        *link = effect;
      }
      effect_ = effect;
      // A new effect has no element yet, so an element name or map that comes before its first
      // element is refused instead of changing the previous effect's.
      element_ = nullptr;
      return ChunkOutcome::Read;
    }
    case kLenm:
      if (effect_ == nullptr) return fail(SFRNoContext);
      return setName(source, size, effect_->Name);
    case kLeel: {
      if (effect_ == nullptr) return fail(SFRNoContext);
      if (size != kLeelSize) return fail(SFRSize);
      if (!readFixed(source, size, bytes)) return fail(SFRPastEnd);
      auto* element = static_cast<LEffectElement*>(XELK_calloc(1, sizeof(LEffectElement)));
      if (element == nullptr) return fail(SFROutOfMemory);
      element->AxisPos = readI32(bytes);
      element->Size = readI32(bytes + 4);
      element->Level = readI32(bytes + 8);
      element->Mode = readU32(bytes + 12);
      // Adding at the front reverses the file's order until finishEffects sorts the elements.
      element->Next = effect_->Elements;
      effect_->Elements = element;
      element_ = element;
      return ChunkOutcome::Read;
    }
    case kLeen:
      if (element_ == nullptr) return fail(SFRNoContext);
      return setName(source, size, element_->Name);
    case kLeem:
      if (element_ == nullptr) return fail(SFRNoContext);
      if (!readName(source, size, name)) return fail(SFRNoNul);
      // Without a scene an element's map is its alone, and one it replaces goes.
      if (maps_.scene == nullptr) XELK_FreeMap(element_->Map);
      // Assigned even when the lookup fails, so the field never keeps a pointer freed just above.
      element_->Map = mapByName(maps_, name, MapPlane::Plain);
      return element_->Map != nullptr ? ChunkOutcome::Read : fail(SFRMap);
    default:
      // Nothing has been read from the source here, so the caller can still handle the chunk
      // itself.
      return ChunkOutcome::NotMine;
  }
}

// A name chunk's string copied into the record's field (a second one replaces the first).
ChunkOutcome EffectChunks::setName(ChunkSource& source, uint32_t size, char*& field) {
  std::string name;
  if (!readName(source, size, name)) return fail(SFRNoNul);
  char* copy = copyString(name.c_str());
  if (copy == nullptr) return fail(SFROutOfMemory);
  // The old name goes only once the copy exists; a failed read or allocation leaves it in place.
  XELK_free(field);
  field = copy;
  return ChunkOutcome::Read;
}

bool finishEffects(LightEffect* first, Scene* scene, Palette* palette) {
  for (LightEffect* effect = first; effect != nullptr; effect = effect->Next) {
    // The palette is tested in the loop condition, so without one no table is made but the effect
    // is still sorted below.
    for (LEffectElement* element = effect->Elements; palette != nullptr && element != nullptr;
         element = element->Next) {
      const uint32_t type = lightEffectLutType(element->Mode);
      if (type == 0) continue;
      const TagItem tags[] = {{XELKT_LUTType, type},
                              {XELKT_LUTLevel, uint32_t(element->Level)},
                              {XELKT_LUTScene, word(scene)},
                              {XELKT_LUTPalette, word(palette)},
                              {TAG_DONE, 0}};
      element->LUT = XELK_AllocLUTA(tags);
      // Stops at once: tables already made stay with their elements, and this effect and those
      // after it remain unsorted.
      if (element->LUT == nullptr) return false;
    }
    XELK_SortLEffectElements(effect);
  }
  return true;
}

void writeEffect(ChunkSink& sink, const LightEffect& effect, const char* name) {
  // Sized for the larger element chunk; the effect chunk uses just its first four bytes.
  uint8_t bytes[kLeelSize];
  writeU32(bytes, effect.UserValue);
  sink.chunk(kLtef, bytes, kLtefSize);
  if (effect.Name != nullptr) name = effect.Name;
  if (name != nullptr) sink.string(kLenm, name);
  for (const LEffectElement* element = effect.Elements; element != nullptr;
       element = element->Next) {
    // The offsets must match those read takes the fields from.
    writeU32(bytes, uint32_t(element->AxisPos));
    writeU32(bytes + 4, uint32_t(element->Size));
    writeU32(bytes + 8, uint32_t(element->Level));
    writeU32(bytes + 12, element->Mode);
    sink.chunk(kLeel, bytes, kLeelSize);
    if (element->Name != nullptr) sink.string(kLeen, element->Name);
    // Only the map's name is stored, so an element whose map has no name is read back without one.
    if (element->Map != nullptr && element->Map->Name != nullptr)
      sink.string(kLeem, element->Map->Name);
  }
}
