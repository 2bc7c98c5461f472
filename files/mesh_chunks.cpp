// Object, morph object, light and camera chunks of the scene reader: meshes, morph forms and
// keys, surface settings and maps, and the keys of the glow, intensity and field-of-view tracks.
#include "files/big_endian.h"
#include "files/scene_reader.h"
#include "numeric/fixed_point.h"
#include "scene/render_state.h"
#include "scene/string_copy.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

// Reads the parts that belong to one kind of entity; a handler returns false when the current
// entity is of the wrong kind, and reports a reason through fail when the content is at fault.
// Order matters: vertices come before faces, which point into them; a form name opens the form
// that the next vertices fill; a morph key is followed by the name of its form. Names of forms and
// effects are gathered in names_ for linking after the last chunk. The version decides between
// integer and float coordinates and between old and new flags words.
constexpr uint32_t kLargestVersionWithIntegerMesh = 1;
constexpr uint32_t kLargestVersionWithOneGlowValue = 2;
constexpr uint32_t kFormFloatsPerVertex = 6;  // position and normal
// Used when the camera chunk is too short to hold an angle.
constexpr float kCameraChunkFieldOfView = 45.0f;

uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }

}  // namespace

// Morph objects count as mesh owners too, since their struct extends ObjectEntity. Null also
// covers the case of no current entity.
ObjectEntity* SceneReader::meshOwner() const {
  if (entity_ == nullptr || (entity_->Kind != XELK_KindObject && entity_->Kind != XELK_KindMorph))
    return nullptr;
  return static_cast<ObjectEntity*>(entity_);
}

// The object's one vertex array; a second fails, since faces may point into the first.
bool SceneReader::vertexArray(uint32_t count) {
  // Not tested here: callers must have made sure that meshOwner is not null.
  ObjectEntity* object = meshOwner();
  if (object->Vertices != nullptr) return fail(SFRSecondArray);
  // With zero refused, a vertex array that exists has at least one vertex.
  if (count == 0) return fail(SFRSize);
  object->Vertices = static_cast<Vertex*>(XELK_calloc(count, sizeof(Vertex)));
  // The count follows the pointer, so a failed allocation leaves 0 vertices and not a count
  // without an array.
  object->VertexCount = object->Vertices != nullptr ? count : 0;
  return object->Vertices != nullptr || fail(SFROutOfMemory);
}

bool SceneReader::object(const Body& body) {
  if (entity_ == nullptr || entity_->Kind != XELK_KindObject) return false;
  static_cast<ObjectEntity*>(entity_)->SurfaceFlags = readU32(body.fixed);
  return true;
}

bool SceneReader::morphObject(const Body& body) {
  if (entity_ == nullptr || entity_->Kind != XELK_KindMorph) return false;
  static_cast<ObjectEntity*>(entity_)->SurfaceFlags = readU32(body.fixed);
  // Closes any open form, so vertices that follow need a new form name first.
  form_ = nullptr;
  return true;
}

namespace {

void readPosition(const uint8_t* bytes, bool integers, float* out) {
  for (int i = 0; i < 3; ++i)
    out[i] = integers ? float(readI32(bytes + 4 * i)) : readF32(bytes + 4 * i);
}

}  // namespace

bool SceneReader::objectVertices(const Body& body) {
  if (meshOwner() == nullptr) return false;
  // A morph object's positions belong to the open form, not to the object's own vertices.
  if (entity_->Kind == XELK_KindMorph) return formVertices(body);
  if (!vertexArray(body.count)) return false;
  auto* object = static_cast<ObjectEntity*>(entity_);
  const bool integers = version_ <= kLargestVersionWithIntegerMesh;
  // The colour model at load time decides how the light of a vertex is kept, so it must be set
  // before the scene is loaded.
  const bool rgb = XELK_RenderColorModel == XELK_RGB15;
  return forEachRecord(
      source_, body.count, body.recordSize, body.recordSize, [&](const uint8_t* r, uint32_t i) {
        Vertex& vertex = object->Vertices[i];
        readPosition(r, integers, vertex.Position);
        const float brightness = readF32(r + 12);
        // In RGB mode the brightness becomes a grey with three equal bytes: 1.0 gives 255, and 255
        // * 0x010101 is 0xFFFFFF. In other modes the float's bits are kept as they are.
        vertex.BaseLight =
            rgb ? uint32_t(truncToInt32(brightness * 255.0f)) * 0x010101u : readU32(r + 12);
        vertex.VertexFlags = readU32(r + 16);
        return true;
      });
}

// A morph object's form data ("AVTX" of a morph object reads the same fields); for an object
// the vertex array with its flags words.
bool SceneReader::formVertices(const Body& body) {
  ObjectEntity* object = meshOwner();
  if (object == nullptr) return false;
  const bool integers = version_ <= kLargestVersionWithIntegerMesh;
  if (entity_->Kind == XELK_KindObject) {
    if (!vertexArray(body.count)) return false;
    return forEachRecord(source_, body.count, body.recordSize, body.recordSize,
                         [&](const uint8_t* r, uint32_t i) {
                           readPosition(r, integers, object->Vertices[i].Position);
                           // The flags sit at 12 here, where objectVertices has the brightness;
                           // the base light stays 0 from the zeroed array.
                           object->Vertices[i].VertexFlags = readU32(r + 12);
                           return true;
                         });
  }
  // A form name chunk must have opened the form.
  if (form_ == nullptr) return false;
  if (form_->Data != nullptr) return fail(SFRSecondArray);
  // The first form with data sets the object's vertex count and later forms must match it: after a
  // form of 8 vertices, one of 9 fails.
  if (object->Vertices == nullptr ? !vertexArray(body.count) : body.count != object->VertexCount) {
    return fail(SFRVertexCount);
  }
  form_->Data = static_cast<float*>(XELK_calloc(body.count, kFormFloatsPerVertex * sizeof(float)));
  if (form_->Data == nullptr) return fail(SFROutOfMemory);
  float* data = form_->Data;
  return forEachRecord(source_, body.count, body.recordSize, body.recordSize,
                       [&](const uint8_t* r, uint32_t i) {
                         // Vertex i starts at float 6 * i, so vertex 2 starts at 12. The three
                         // normal floats after the position stay 0 here.
                         readPosition(r, integers, data + kFormFloatsPerVertex * i);
                         return true;
                       });
}

bool SceneReader::formName(const Body& body) {
  if (entity_ == nullptr || entity_->Kind != XELK_KindMorph) return false;
  auto* morph = static_cast<MorphEntity*>(entity_);
  auto* form = static_cast<MorphForm*>(XELK_calloc(1, sizeof(MorphForm)));
  if (form == nullptr) return fail(SFROutOfMemory);
  // The form joins the list before its name is copied, so if the copy fails it is still freed with
  // the scene.
  MorphForm** link = &morph->Forms;
  while (*link != nullptr) link = &(*link)->Next;
  *link = form;
  ++morph->FormCount;
  form_ = form;
  // A form name ends the open key, so a key's form must be named before another form begins.
  morphKey_ = nullptr;
  return (form->Name = copyString(body.name.c_str())) != nullptr || fail(SFROutOfMemory);
}

bool SceneReader::morphKey(const Body& body) {
  if (entity_ == nullptr || entity_->Kind != XELK_KindMorph) return false;
  const uint8_t* b = body.fixed;  // the parameters a shorter chunk leaves out are 0
  const TagItem tags[] = {{XELKT_MorphKFEntity, word(entity_)},
                          {XELKT_KFFrame, readU32(b)},
                          {TAG_DONE, 0}};
  Keyframe* key = XELK_NewMorphKFA(tags);
  if (key == nullptr) return fail(SFROutOfMemory);
  // The hidden bit is not carried over here, as it is for motion keys; the flags come from the
  // file's word alone.
  key->Flags =
      version_ <= kLargestVersionWithOldFlags ? oldKeyFlags(readU32(b + 4), 2) : readU32(b + 4);
  key->Tension = readF32(b + 8);
  key->Continuity = readF32(b + 12);
  key->Bias = readF32(b + 16);
  // Kept for the chunk that names this key's form.
  morphKey_ = key;
  return true;
}

bool SceneReader::morphKeyForm(const Body& body) {
  if (entity_ == nullptr || entity_->Kind != XELK_KindMorph || morphKey_ == nullptr) return false;
  // The form is looked up after reading, so the key holds no link from here yet.
  names_.forms[morphKey_] = pending(body.name);
  return true;
}

bool SceneReader::faces(const Body& body) {
  ObjectEntity* object = meshOwner();
  // Corners become pointers into the vertex array, so that array has to be there first.
  if (object == nullptr || object->Vertices == nullptr) return false;
  if (object->Faces != nullptr) return fail(SFRSecondArray);
  if (body.count == 0) return fail(SFRSize);
  object->Faces = static_cast<Face*>(XELK_calloc(body.count, sizeof(Face)));
  if (object->Faces == nullptr) return fail(SFROutOfMemory);
  object->FaceCount = body.count;
  const bool integers = version_ <= kLargestVersionWithIntegerMesh;
  return forEachRecord(
      source_, body.count, body.recordSize, body.recordSize, [&](const uint8_t* r, uint32_t i) {
        Face& face = object->Faces[i];
        // A record takes 40 bytes: three vertex indices, six texture coordinates from 12, and the
        // flags at 36.
        for (int corner = 0; corner < 3; ++corner) {
          const uint32_t index = readU32(r + 4 * corner);
          // Tested before the pointer is formed: with 8 vertices, 0 to 7 pass and 8 ends the load.
          if (index >= object->VertexCount) return fail(SFRVertexIndex);
          face.Vert[corner] = &object->Vertices[index];
        }
        for (int k = 0; k < 6; ++k) {
          face.TexCoord[k] = integers ? float(readI32(r + 12 + 4 * k)) : readF32(r + 12 + 4 * k);
        }
        face.FaceFlags = readI32(r + 36);
        face.Owner = object;
        return true;
      });
}

// On an entity without a mesh the colour is passed over and the chunk still counts as read; it
// fails only when there is no entity.
bool SceneReader::colour(const Body& body) {
  if (ObjectEntity* object = meshOwner()) object->Color = readU32(body.fixed);
  return entity_ != nullptr;
}

// The member pointer lets one body fill any of the four map fields. The plane matters for a map
// loaded now; one the scene already has under that name is shared as it is.
bool SceneReader::surfaceMap(const Body& body, MapPlane plane, Map* ObjectEntity::*field) {
  ObjectEntity* object = meshOwner();
  if (object == nullptr) return false;
  return (object->*field = mapByName(maps_, body.name, plane)) != nullptr || fail(SFRMap);
}
bool SceneReader::trnMap(const Body& body) {
  return surfaceMap(body, MapPlane::Alpha, &ObjectEntity::TrnMap);
}
bool SceneReader::txtMap(const Body& body) {
  return surfaceMap(body, MapPlane::Plain, &ObjectEntity::TxtMap);
}
bool SceneReader::envMap(const Body& body) {
  return surfaceMap(body, MapPlane::Plain, &ObjectEntity::EnvMap);
}
bool SceneReader::bmpMap(const Body& body) {
  return surfaceMap(body, MapPlane::Bump, &ObjectEntity::BmpMap);
}

// Like the colour, accepted without effect on an entity that has no mesh.
bool SceneReader::filters(const Body& body) {
  if (ObjectEntity* object = meshOwner()) {
    object->TrnFilter = readU32(body.fixed);
    object->TxtFilter = readU32(body.fixed + 4);
    object->EnvFilter = readU32(body.fixed + 8);
    object->BmpFilter = readU32(body.fixed + 12);
  }
  return entity_ != nullptr;
}

bool SceneReader::surfaceEffect(const Body& body) {
  if (meshOwner() == nullptr) return false;
  // Lights note their effect in the same table, keyed by entity.
  names_.effects[entity_] = pending(body.name);
  return true;
}

bool SceneReader::surfaceEffectAngle(const Body& body) {
  ObjectEntity* object = meshOwner();
  if (object == nullptr) return false;
  object->LightEffectAngle = readI32(body.fixed);
  return true;
}

bool SceneReader::perspective(const Body& body) {
  ObjectEntity* object = meshOwner();
  if (object == nullptr) return false;
  object->PrsShift = readU32(body.fixed);
  return true;
}

bool SceneReader::glow(const Body& body) {
  ObjectEntity* object = meshOwner();
  const bool oneValue = version_ <= kLargestVersionWithOneGlowValue;
  if (object == nullptr) return false;
  // The size must match the version exactly: 4 bytes for the single value, 8 for the pair.
  if (body.size != (oneValue ? 4u : 8u)) return fail(SFRSize);
  // The single old value is fixed point and becomes the first glow value; the second is then 1.
  object->Glow[0] = oneValue ? readFixed(body.fixed) : readF32(body.fixed);
  object->Glow[1] = oneValue ? 1.0f : readF32(body.fixed + 4);
  return true;
}

// Shared by the glow, intensity and field-of-view keys: `create` makes a key at the frame in the
// record's first word, and `fill` stores the rest. Unlike readMotionKeys it does not empty the
// track first. `used` is the number of bytes `fill` and the frame need, which may be less than the
// record size.
template <typename Create, typename Fill>
bool SceneReader::readKeys(const Body& body, uint32_t used, Create create, Fill fill) {
  return forEachRecord(source_, body.count, body.recordSize, used, [&](const uint8_t* r, uint32_t) {
    Keyframe* key = create(readU32(r));
    if (key == nullptr) return fail(SFROutOfMemory);
    fill(r, *key);
    return true;
  });
}

// The 28 bytes are the frame, tension, continuity, bias, flags and two glow values. The flags word
// is taken as stored, without the conversion for old versions.
bool SceneReader::glowKeys(const Body& body) {
  if (meshOwner() == nullptr) return false;
  Entity* owner = entity_;
  return readKeys(
      body, 28,
      [owner](uint32_t frame) {
        const TagItem tags[] = {{XELKT_GlowKFEntity, word(owner)},
                                {XELKT_KFFrame, frame},
                                {TAG_DONE, 0}};
        return XELK_NewGlowKFA(tags);
      },
      [](const uint8_t* r, Keyframe& key) {
        key.Tension = readF32(r + 4);
        key.Continuity = readF32(r + 8);
        key.Bias = readF32(r + 12);
        key.Flags = readU32(r + 16);
        // The cast relies on the key having been made as a glow key, with the common Keyframe at
        // its start.
        auto& glow = reinterpret_cast<GlowKeyframe&>(key);
        glow.Glow[0] = readF32(r + 20);
        glow.Glow[1] = readF32(r + 24);
      });
}

bool SceneReader::keptValues(const Body& body) {
  ObjectEntity* object = meshOwner();
  if (object == nullptr) return false;
  for (int i = 0; i < 4; ++i) object->Rdst[i] = readF32(body.fixed + 4 * i);
  return true;
}

bool SceneReader::light(const Body& body) {
  if (entity_ == nullptr || entity_->Kind != XELK_KindLight) return false;
  auto* light = static_cast<LightEntity*>(entity_);
  light->LightFlags = readU32(body.fixed);
  light->Intensity = readF32(body.fixed + 4);
  light->Range = readF32(body.fixed + 8);
  light->LightColor = readU32(body.fixed + 12);
  return true;
}

bool SceneReader::lightEffect(const Body& body) {
  if (entity_ == nullptr || entity_->Kind != XELK_KindLight) return false;
  names_.effects[entity_] = pending(body.name);
  return true;
}

// The intensity comes right after the frame here, ahead of the tension, whereas glow and
// field-of-view keys store their value last.
bool SceneReader::intensityKeys(const Body& body) {
  if (entity_ == nullptr || entity_->Kind != XELK_KindLight) return false;
  Entity* owner = entity_;
  const bool oldFlags = version_ <= kLargestVersionWithOldFlags;
  return readKeys(
      body, body.recordSize,
      [owner](uint32_t frame) {
        const TagItem tags[] = {{XELKT_IntensityKFEntity, word(owner)},
                                {XELKT_KFFrame, frame},
                                {TAG_DONE, 0}};
        return XELK_NewIntensityKFA(tags);
      },
      [oldFlags](const uint8_t* r, Keyframe& key) {
        reinterpret_cast<IntensityKeyframe&>(key).Intensity = readF32(r + 4);
        key.Tension = readF32(r + 8);
        key.Continuity = readF32(r + 12);
        key.Bias = readF32(r + 16);
        // Old words are converted with 1 as the second argument, where motion and morph keys pass
        // 2.
        key.Flags = oldFlags ? oldKeyFlags(readU32(r + 20), 1) : readU32(r + 20);
      });
}

bool SceneReader::camera(const Body& body) {
  // Compared by address, so it has to be the scene's own camera and not just an entity of that
  // kind.
  if (entity_ == nullptr || entity_ != scene_->Camera) return false;
  // The global gets the fixed angle even when the chunk holds its own; the stored angle goes to
  // the camera alone.
  XELK_FieldOfView = kCameraChunkFieldOfView;
  scene_->Camera->CameraWord = readU32(body.fixed);
  // A chunk of 4 bytes holds the camera word and no angle.
  scene_->Camera->FieldOfView = body.size >= 8 ? readF32(body.fixed + 4) : kCameraChunkFieldOfView;
  return true;
}

// The 24 bytes are the frame, tension, continuity, bias, flags and angle.
bool SceneReader::fovKeys(const Body& body) {
  if (entity_ == nullptr || entity_ != scene_->Camera) return false;
  Entity* owner = entity_;
  return readKeys(
      body, 24,
      [owner](uint32_t frame) {
        const TagItem tags[] = {{XELKT_FOVKFEntity, word(owner)},
                                {XELKT_KFFrame, frame},
                                {TAG_DONE, 0}};
        return XELK_NewFOVKFA(tags);
      },
      [](const uint8_t* r, Keyframe& key) {
        key.Tension = readF32(r + 4);
        key.Continuity = readF32(r + 8);
        key.Bias = readF32(r + 12);
        key.Flags = readU32(r + 16);
        reinterpret_cast<FOVKeyframe&>(key).FieldOfView = readF32(r + 20);
      });
}
