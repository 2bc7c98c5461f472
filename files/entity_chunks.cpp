// Entity chunks of the scene reader: the entity record, its placement, its parent's name and
// its motion keys in the four record layouts of the format's versions.
#include "files/big_endian.h"
#include "files/scene_reader.h"
#include "scene/entity_tracks.h"
#include "scene/string_copy.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

// Fills the scene's entities from chunk bodies. The entity handler picks the current entity and
// keeps it in entity_; the handlers after it write into that entity and return false when there is
// none. Parents are noted by name in names_, to be linked once reading is over, since a parent may
// come later than its child. The four motion-key handlers share readMotionKeys and differ in the
// decode step they pass to it.
uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }

// The size must fit the kind, because later handlers cast the entity to its kind's struct and
// write there. An unlisted kind gets a plain Entity.
uint32_t recordSize(uint32_t kind) {
  switch (kind) {
    case XELK_KindObject:
      return sizeof(ObjectEntity);
    case XELK_KindMorph:
      return sizeof(MorphEntity);
    case XELK_KindLight:
      return sizeof(LightEntity);
    case XELK_KindVolume:
      return sizeof(VolumeEntity);
    default:
      return sizeof(Entity);
  }
}

void readFloats(const uint8_t* bytes, float* out) {
  for (int i = 0; i < 3; ++i) out[i] = readF32(bytes + 4 * i);
}
void readIntegers(const uint8_t* bytes, float* out) {
  for (int i = 0; i < 3; ++i) out[i] = float(readI32(bytes + 4 * i));
}
void readFixedPoint(const uint8_t* bytes, float* out) {
  for (int i = 0; i < 3; ++i) out[i] = readFixed(bytes + 4 * i);
}

// Takes the next pointer before freeing the key that holds it, then clears both ends so that new
// keys start an empty track.
void emptyTrack(KeyframeTrack* track) {
  for (Keyframe* key = track->First; key != nullptr;) {
    Keyframe* next = key->Next;
    XELK_free(key);
    key = next;
  }
  track->First = track->Last = nullptr;
}

}  // namespace

bool SceneReader::entity(const Body& body) {
  const uint32_t kind = readU32(body.fixed);
  // The open form and morph key belong to the entity before; cleared, they cannot receive chunks
  // meant for this one.
  form_ = nullptr;
  morphKey_ = nullptr;
  // The camera was made with the scene, so its record selects it without listing or counting it.
  if (kind == XELK_KindCamera) {
    entity_ = scene_->Camera;
  } else {
    auto* made = static_cast<Entity*>(XELK_calloc(1, recordSize(kind)));
    if (made == nullptr) return fail(SFROutOfMemory);
    made->Kind = kind;
    // The block is zeroed, but a scale of 1 is what the saver leaves out of the file.
    made->Scale[0] = made->Scale[1] = made->Scale[2] = 1.0f;
    // Appending keeps the file's order, and once linked the entity is freed with the scene if a
    // later chunk fails.
    Entity** link = &scene_->Entities;
    while (*link != nullptr) link = &(*link)->Next;
    *link = made;
    ++scene_->EntityCount;
    entity_ = made;
  }
  entity_->Flags = readU32(body.fixed + 4);
  return true;
}

bool SceneReader::name(const Body& body) {
  if (entity_ == nullptr) return false;
  // Copied before the old name is freed, so a failed copy leaves the entity's name as it was.
  char* copy = copyString(body.name.c_str());
  if (copy == nullptr) return fail(SFROutOfMemory);
  XELK_free(entity_->Name);
  entity_->Name = copy;
  return true;
}

bool SceneReader::position(const Body& body) {
  if (entity_ == nullptr) return false;
  (version_ == 0 ? readIntegers : readFloats)(body.fixed, entity_->Position);
  return true;
}

bool SceneReader::rotation(const Body& body) {
  if (entity_ == nullptr) return false;
  (version_ == 0 ? readFixedPoint : readFloats)(body.fixed, entity_->Rotation);
  return true;
}

// Integers whatever the version, unlike rotation, which reads fixed point in version 0 and floats
// after it.
bool SceneReader::oldRotation(const Body& body) {
  if (entity_ == nullptr) return false;
  readIntegers(body.fixed, entity_->Rotation);
  return true;
}

bool SceneReader::pivot(const Body& body) {
  if (entity_ == nullptr) return false;
  (version_ == 0 ? readIntegers : readFloats)(body.fixed, entity_->Pivot);
  return true;
}

bool SceneReader::scale(const Body& body) {
  if (entity_ == nullptr) return false;
  readFloats(body.fixed, entity_->Scale);
  return true;
}

bool SceneReader::parent(const Body& body) {
  if (entity_ == nullptr) return false;
  // Keyed by entity, so a second parent record replaces the first.
  names_.parents[entity_] = pending(body.name);
  return true;
}

// Each record makes a key (a snapshot of the entity), then overwritten; `decode` gets the
// snapshot's hidden bit, which keys with an old flags word keep.
template <typename Decode>
bool SceneReader::readMotionKeys(const Body& body, Decode decode) {
  if (entity_ == nullptr) return false;
  // A further motion chunk replaces the track instead of adding to it.
  emptyTrack(&entity_->EntityKeys);
  return forEachRecord(source_, body.count, body.recordSize, body.recordSize,
                       [&](const uint8_t* record, uint32_t) {
                         const TagItem tags[] = {{XELKT_EntityKFEntity, word(entity_)},
                                                 {XELKT_KFFrame, readU32(record)},
                                                 {TAG_DONE, 0}};
                         auto* key = reinterpret_cast<EntityKeyframe*>(XELK_NewEntityKFA(tags));
                         if (key == nullptr) return fail(SFROutOfMemory);
                         const uint32_t hidden = key->Key.Flags & KFHidden;
                         // Neutral values replace the snapshot's, for the layouts that store no
                         // scale or no tension.
                         key->Scale[0] = key->Scale[1] = key->Scale[2] = 1.0f;
                         key->Key.Tension = key->Key.Continuity = key->Key.Bias = 0.0f;
                         decode(record, *key, hidden);
                         return true;
                       });
}

namespace {

void readTension(const uint8_t* bytes, Keyframe& key) {
  key.Tension = readF32(bytes);
  key.Continuity = readF32(bytes + 4);
  key.Bias = readF32(bytes + 8);
}

}  // namespace

// A record takes 56 bytes: frame at 0, position at 4, rotation at 16, tension, continuity and bias
// from 28, flags at 40, scale at 44.
bool SceneReader::motionKeys(const Body& body) {
  const bool oldFlags = version_ <= kLargestVersionWithOldFlags;
  return readMotionKeys(body, [oldFlags](const uint8_t* r, EntityKeyframe& key, uint32_t hidden) {
    readFloats(r + 4, key.Position);
    readFloats(r + 16, key.Rotation);
    readTension(r + 28, key.Key);
    readFloats(r + 44, key.Scale);
    // A newer flags word is taken whole, so it decides the hidden bit itself.
    key.Key.Flags = oldFlags ? oldKeyFlags(readU32(r + 40), 2) | hidden : readU32(r + 40);
  });
}

// The first 44 bytes of the motionKeys layout; without a stored scale the key keeps 1.
bool SceneReader::oldMotionKeys(const Body& body) {
  const bool integers = version_ == 0;
  return readMotionKeys(body, [integers](const uint8_t* r, EntityKeyframe& key, uint32_t hidden) {
    (integers ? readIntegers : readFloats)(r + 4, key.Position);
    (integers ? readFixedPoint : readFloats)(r + 16, key.Rotation);
    readTension(r + 28, key.Key);
    key.Key.Flags = oldKeyFlags(readU32(r + 40), 2) | hidden;
  });
}

bool SceneReader::fixedMotionKeys(const Body& body) {
  return readMotionKeys(body, [](const uint8_t* r, EntityKeyframe& key, uint32_t hidden) {
    readIntegers(r + 4, key.Position);
    readIntegers(r + 16, key.Rotation);
    readTension(r + 28, key.Key);
    key.Key.Flags = oldKeyFlags(readU32(r + 40), 2) | hidden;
  });
}

// The shortest layout, 28 bytes: tension, continuity and bias stay 0, and the flags are made here.
bool SceneReader::firstMotionKeys(const Body& body) {
  return readMotionKeys(body, [](const uint8_t* r, EntityKeyframe& key, uint32_t hidden) {
    readIntegers(r + 4, key.Position);
    readIntegers(r + 16, key.Rotation);
    key.Key.Flags = KFInterpolate | hidden;
  });
}
