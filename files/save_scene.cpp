// Saving a scene: the scene chunks, the light effects in use, then every entity and last the
// camera, each with the chunks of its kind, in the order the reader expects them.
#include <bit>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/big_endian.h"
#include "files/chunk_id.h"
#include "files/chunk_sink.h"
#include "files/effect_chunks.h"
#include "xelk/entity.h"
#include "xelk/light_effect.h"
#include "xelk/map.h"
#include "xelk/scene.h"
#include "xelk/scene_file.h"

namespace {

// Turns a scene into chunks without changing it: SceneWriter walks the records, ChunkBytes puts
// together the body of a chunk, and the sink takes it whole. References between records go out as
// names, so the names have to be settled before they are needed: effects are written before the
// entities that use them, and unnamed parents get names before the first entity is written, as a
// child may stand ahead of its parent. Write results are not tested on the way; the sink's finish
// decides the outcome.
constexpr uint32_t kBackEnvironment = 1, kBackFloor = 2, kBackSky = 3, kBackFloorAndSky = 4;

// Bytes of a chunk being put together, written as one piece.
class ChunkBytes {
 public:
  // Appends four bytes and returns the object, so a chain of calls spells out the order of the
  // fields in the chunk.
  ChunkBytes& u32(uint32_t value) {
    const size_t at = bytes_.size();
    bytes_.resize(at + 4);
    writeU32(bytes_.data() + at, value);
    return *this;
  }
  // Writes the float's bit pattern, not its value converted to an integer.
  ChunkBytes& f32(float value) { return u32(std::bit_cast<uint32_t>(value)); }
  ChunkBytes& floats(const float* values, int count) {
    for (int i = 0; i < count; ++i) f32(values[i]);
    return *this;
  }
  void reserve(size_t bytes) { bytes_.reserve(bytes); }
  // The array type admits four characters and the terminator, so an id of another length does not
  // compile; shorter ids are padded with a space, as in "FOG ".
  void emit(ChunkSink& sink, const char (&id)[5]) const {
    sink.chunk(chunkId(id), bytes_.data(), uint32_t(bytes_.size()));
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Names for records that others refer to but that have none: the reader links by name only.
// A made-up name is "<kind> <n>", n the record's place from 1, bumped past names in use.
template <typename Record>
std::string madeUpName(const char* kind, uint32_t place, Record* list) {
  // For the third entity the first try is "entity 3"; if a record has that name, "entity 4" is
  // tried. The search ends because the list holds a finite number of names.
  for (uint32_t n = place;; ++n) {
    std::string name = std::string(kind) + " " + std::to_string(n);
    bool taken = false;
    for (Record* record = list; record != nullptr && !taken; record = record->Next) {
      // Records without a name are passed over, as there is nothing to compare.
      taken = record->Name != nullptr && name == record->Name;
    }
    if (!taken) return name;
  }
}

// Writes one scene to one sink. Made-up names live in the two maps and not in the scene's records,
// which stay unnamed.
class SceneWriter {
 public:
  SceneWriter(const Scene& scene, ChunkSink& sink) : scene_(scene), sink_(sink) {}

  void write() {
    sink_.begin();
    sceneChunks();
    effects();
    // Counts every entity, named or not, so that the number in a made-up name is the entity's
    // position in the list.
    uint32_t place = 1;
    for (const Entity* entity = scene_.Entities; entity != nullptr; entity = entity->Next) {
      // The first pass only marks unnamed parents with an empty entry; the names follow in the
      // second pass, where the position is known.
      if (entity->Parent != nullptr && entity->Parent->Name == nullptr)
        parentNames_[entity->Parent] = "";
    }
    if (scene_.Camera != nullptr && scene_.Camera->Parent != nullptr &&
        scene_.Camera->Parent->Name == nullptr) {
      parentNames_[scene_.Camera->Parent] = "";
    }
    for (const Entity* entity = scene_.Entities; entity != nullptr;
         entity = entity->Next, ++place) {
      // Entities that are not marked are nobody's unnamed parent and need no name.
      if (auto found = parentNames_.find(entity); found != parentNames_.end()) {
        found->second = madeUpName("entity", place, scene_.Entities);
      }
    }
    for (const Entity* entity = scene_.Entities; entity != nullptr; entity = entity->Next)
      writeEntity(*entity);
    if (scene_.Camera != nullptr) writeEntity(*scene_.Camera);
  }

 private:
  void sceneChunks() {
    ChunkBytes().u32(kFileVersion).emit(sink_, "VERS");
    ChunkBytes().f32(scene_.NearPlane).f32(scene_.FarPlane).emit(sink_, "CLIP");
    // The mode sits in the scene flags from bit 12 up; a mode of 0 means no fog, and the chunk is
    // left out.
    const uint32_t fogMode = (scene_.Flags & SceneFogModeMask) >> 12;
    if (fogMode != 0) {
      ChunkBytes()
          .u32(fogMode)
          .u32(scene_.FogColor)
          .u32(uint32_t(scene_.FogMinDistance))
          .u32(uint32_t(scene_.FogMinLevel))
          .u32(uint32_t(scene_.FogMaxDistance))
          .u32(uint32_t(scene_.FogMaxLevel))
          .u32(scene_.Flags & SceneFogFlagsMask)
          .emit(sink_, "FOG ");
    }
    ChunkBytes().f32(scene_.AmbientBrightness).f32(scene_.AmbientScale).emit(sink_, "GAMB");
    // Shifted down to the small numbers of the constants above, which then choose the map names to
    // write.
    const uint32_t back = (scene_.Flags & SceneBackgroundMask) >> 8;
    ChunkBytes()
        .u32(back)
        .u32(scene_.BackColor)
        .u32(scene_.BackValue)
        .u32(scene_.BackDetail)
        .emit(sink_, "BCK2");
    if (back == kBackEnvironment) mapName("BMAP", scene_.BackMap);
    // A background of 4 passes both this test and the sky's, so both names are written.
    if (back == kBackFloor || back == kBackFloorAndSky) mapName("FLOR", scene_.FloorMap);
    if (back == kBackSky || back == kBackFloorAndSky) mapName("SKY ", scene_.SkyMap);
    ChunkBytes().u32(scene_.Flags & SceneShadows).emit(sink_, "SHDW");
  }

  // A map is saved by name alone, so one without a name leaves no chunk.
  void mapName(const char (&id)[5], const Map* map) {
    if (map != nullptr && map->Name != nullptr) sink_.string(chunkId(id), map->Name);
  }

  // The effects some entity uses, in the scene's order; unnamed ones get a name to be found by.
  void effects() {
    // Advanced in the loop header, so effects that are skipped below count too and a made-up
    // number stays the place in the scene's list.
    uint32_t place = 1;
    for (const LightEffect* effect = scene_.LightEffects; effect != nullptr;
         effect = effect->Next, ++place) {
      if (!inUse(effect)) continue;
      // The entry made here is also the sign, tested by surface and light, that the effect is in
      // the file.
      std::string& name = effectNames_[effect];
      name =
          effect->Name != nullptr ? effect->Name : madeUpName("effect", place, scene_.LightEffects);
      writeEffect(sink_, *effect, name.c_str());
    }
  }

  // Goes through the entity list for each effect and compares addresses, so an equal copy of an
  // effect does not count as in use.
  bool inUse(const LightEffect* effect) const {
    for (const Entity* entity = scene_.Entities; entity != nullptr; entity = entity->Next) {
      if (effectOf(*entity) == effect) return true;
    }
    return false;
  }

  // An object uses its surface light effect while the surface flag says so: only then is the
  // effect's name written with it.
  static const LightEffect* effectOf(const Entity& entity) {
    switch (entity.Kind) {
      case XELK_KindObject:
      case XELK_KindMorph: {
        const auto& object = static_cast<const ObjectEntity&>(entity);
        return (object.SurfaceFlags & SFLightEffect) != 0 ? object.LightEffect : nullptr;
      }
      case XELK_KindLight:
        // Unlike an object, a light has no flag to ask: a light that points to an effect uses it.
        return static_cast<const LightEntity&>(entity).LightEffect;
      default:
        return nullptr;
    }
  }

  // The record's own name comes first, then a made-up one. Null means an unnamed entity that is no
  // one's parent, which is written without a name.
  const char* nameOf(const Entity* entity) const {
    if (entity->Name != nullptr) return entity->Name;
    const auto found = parentNames_.find(entity);
    return found != parentNames_.end() ? found->second.c_str() : nullptr;
  }

  void writeEntity(const Entity& entity) {
    // Has to come first: the reader makes or selects its current entity from this record, and the
    // chunks after it apply to that entity.
    ChunkBytes().u32(entity.Kind).u32(entity.Flags).emit(sink_, "ENTY");
    if (const char* name = nameOf(&entity)) sink_.string(chunkId("NAME"), name);
    ChunkBytes().floats(entity.Position, 3).emit(sink_, "POSN");
    ChunkBytes().floats(entity.Rotation, 3).emit(sink_, "ROT2");
    motionKeys(entity);
    // nameOf finds a name here, because write has entered every unnamed parent in parentNames_.
    if (entity.Parent != nullptr) sink_.string(chunkId("PRNT"), nameOf(entity.Parent));
    // A pivot of zero is what a newly read entity starts with, so it need not be stored.
    if (entity.Pivot[0] != 0.0f || entity.Pivot[1] != 0.0f || entity.Pivot[2] != 0.0f) {
      ChunkBytes().floats(entity.Pivot, 3).emit(sink_, "PIVT");
    }
    // Left out when all three are 1, the scale that the reader gives a new entity.
    if (entity.Scale[0] != 1.0f || entity.Scale[1] != 1.0f || entity.Scale[2] != 1.0f) {
      ChunkBytes().floats(entity.Scale, 3).emit(sink_, "SIZE");
    }
    switch (entity.Kind) {
      case XELK_KindObject: {
        const auto& object = static_cast<const ObjectEntity&>(entity);
        ChunkBytes().u32(object.SurfaceFlags).emit(sink_, "OBJT");
        // Vertices go ahead of the surface, because the reader turns face indices into pointers
        // and needs the array by then.
        vertices(object);
        surface(object);
        break;
      }
      case XELK_KindMorph: {
        const auto& morph = static_cast<const MorphEntity&>(entity);
        ChunkBytes().u32(morph.SurfaceFlags).emit(sink_, "MOBJ");
        // The forms stand in for a vertex chunk: the first one with data makes the reader allocate
        // the vertices that the faces in the surface need.
        forms(morph);
        surface(morph);
        break;
      }
      case XELK_KindLight:
        light(static_cast<const LightEntity&>(entity));
        break;
      case XELK_KindCamera:
        camera(static_cast<const CameraEntity&>(entity));
        break;
      default:
        break;
    }
  }

  // Writes a whole track as one chunk, or nothing for an empty track. A nonzero sizeField goes
  // ahead of the records as the size of one record in bytes; 0 leaves it out. Record must have the
  // common Keyframe at its start, since the key's address is reused for it.
  template <typename Record, typename Fill>
  void keys(const KeyframeTrack& track, const char (&id)[5], uint32_t sizeField, Fill fill) {
    if (track.First == nullptr) return;
    ChunkBytes bytes;
    if (sizeField != 0) bytes.u32(sizeField);
    for (const Keyframe* key = track.First; key != nullptr; key = key->Next) {
      fill(bytes, *key, *reinterpret_cast<const Record*>(key));
    }
    bytes.emit(sink_, id);
  }

  void motionKeys(const Entity& entity) {
    keys<EntityKeyframe>(entity.EntityKeys, "KEY3", 0,
                         [](ChunkBytes& b, const Keyframe& k, const EntityKeyframe& e) {
                           // These 56 bytes fall at the offsets that SceneReader::motionKeys
                           // reads: the flags at 40 and the scale at 44.
                           b.u32(k.Frame)
                               .floats(e.Position, 3)
                               .floats(e.Rotation, 3)
                               .f32(k.Tension)
                               .f32(k.Continuity)
                               .f32(k.Bias);
                           b.u32(k.Flags).floats(e.Scale, 3);
                         });
  }

  void vertices(const ObjectEntity& object) {
    // The reader refuses an array of zero vertices, so none is written.
    if (object.Vertices == nullptr || object.VertexCount == 0) return;
    ChunkBytes bytes;
    // A vertex takes 20 bytes: 12 for the position and 4 each for light and flags.
    bytes.reserve(size_t{object.VertexCount} * 20);
    for (uint32_t v = 0; v < object.VertexCount; ++v) {
      const Vertex& vertex = object.Vertices[v];
      bytes.floats(vertex.Position, 3).u32(vertex.BaseLight).u32(vertex.VertexFlags);
    }
    bytes.emit(sink_, "AVTX");
  }

  // Every form is written with a name, since the keys find their forms by it; a key without a
  // form cannot name one and is left out.
  void forms(const MorphEntity& morph) {
    // Keeps the name each form was written with, so that the keys below repeat it exactly, made up
    // or not.
    std::unordered_map<const MorphForm*, std::string> names;
    uint32_t place = 1;
    for (const MorphForm* form = morph.Forms; form != nullptr; form = form->Next, ++place) {
      std::string& name = names[form];
      name = form->Name != nullptr ? form->Name : madeUpName("form", place, morph.Forms);
      // The name opens the form in the reader, so it precedes the form's vertices.
      sink_.string(chunkId("MFNM"), name.c_str());
      // Such a form is still saved by name, and its keys can refer to it.
      if (form->Data == nullptr) continue;
      ChunkBytes bytes;
      bytes.reserve(size_t{morph.VertexCount} * 16);
      // Data holds six floats a vertex and the first three are saved: vertex 2 comes from floats
      // 12 to 14. The zero fills the flags word, which makes 16 bytes a vertex.
      for (uint32_t v = 0; v < morph.VertexCount; ++v) bytes.floats(form->Data + 6 * v, 3).u32(0);
      bytes.emit(sink_, "VRTX");
    }
    for (const Keyframe* key = morph.MorphKeys.First; key != nullptr; key = key->Next) {
      const MorphForm* form = reinterpret_cast<const MorphKeyframe*>(key)->Form;
      // The count also drops a key whose form is not in this object's list.
      if (form == nullptr || names.count(form) == 0) continue;
      ChunkBytes()
          .u32(key->Frame)
          .u32(key->Flags)
          .f32(key->Tension)
          .f32(key->Continuity)
          .f32(key->Bias)
          .emit(sink_, "MFKF");
      // Directly after its key, because the reader gives the name to the key it read last.
      sink_.string(chunkId("MKFN"), names[form].c_str());
    }
  }

  void surface(const ObjectEntity& object) {
    if (object.Faces != nullptr && object.FaceCount != 0) {
      ChunkBytes bytes;
      bytes.reserve(size_t{object.FaceCount} * 40);
      for (uint32_t f = 0; f < object.FaceCount; ++f) {
        const Face& face = object.Faces[f];
        // The pointer difference turns a corner back into an index: a corner at the third vertex
        // gives 2. It holds only for corners that lie in this object's own vertex array.
        for (const Vertex* corner : face.Vert) bytes.u32(uint32_t(corner - object.Vertices));
        bytes.floats(face.TexCoord, 6).u32(uint32_t(face.FaceFlags));
      }
      bytes.emit(sink_, "FACE");
    }
    ChunkBytes().u32(object.Color).emit(sink_, "COLR");
    // The flags decide what is saved below: a map, glow or other setting that is present while its
    // flag is off is not written.
    const uint32_t flags = object.SurfaceFlags;
    if (flags & SFEnv) mapName("ENVR", object.EnvMap);
    if (flags & SFTxt) mapName("TXTR", object.TxtMap);
    if (flags & SFBmp) mapName("BUMP", object.BmpMap);
    if (flags & SFTrn) mapName("TRNS", object.TrnMap);
    // Transparency, texture, environment, bump: the order in which SceneReader::filters takes
    // them, and not that of the map names above.
    ChunkBytes()
        .u32(object.TrnFilter)
        .u32(object.TxtFilter)
        .u32(object.EnvFilter)
        .u32(object.BmpFilter)
        .emit(sink_, "MFLT");
    // The test with count comes before operator[], which would otherwise add an empty name for an
    // effect that was not written.
    if (object.LightEffect != nullptr && (flags & SFLightEffect) != 0 &&
        effectNames_.count(object.LightEffect) != 0) {
      sink_.string(chunkId("SPRE"), effectNames_[object.LightEffect].c_str());
      ChunkBytes().u32(uint32_t(object.LightEffectAngle)).emit(sink_, "SPTR");
    }
    if (flags & SFPrs) ChunkBytes().u32(object.PrsShift).emit(sink_, "PCOR");
    if (flags & SFGlow) {
      ChunkBytes().floats(object.Glow, 2).emit(sink_, "GLOW");
      // The leading 28 is the size of a record: seven words of 4 bytes.
      keys<GlowKeyframe>(object.GlowKeys, "GLWK", 28,
                         [](ChunkBytes& b, const Keyframe& k, const GlowKeyframe& g) {
                           b.u32(k.Frame)
                               .f32(k.Tension)
                               .f32(k.Continuity)
                               .f32(k.Bias)
                               .u32(k.Flags)
                               .floats(g.Glow, 2);
                         });
    }
    if (flags & SFBaseLight) ChunkBytes().floats(object.Rdst, 4).emit(sink_, "RDST");
  }

  void light(const LightEntity& light) {
    ChunkBytes()
        .u32(light.LightFlags)
        .f32(light.Intensity)
        .f32(light.Range)
        .u32(light.LightColor)
        .emit(sink_, "LGHT");
    // Also covers a light without an effect, as null is never a key of the map.
    if (effectNames_.count(light.LightEffect) != 0)
      sink_.string(chunkId("LGTE"), effectNames_[light.LightEffect].c_str());
    // No size goes ahead of these records, and the intensity stands directly after the frame,
    // where SceneReader::intensityKeys looks for it.
    keys<IntensityKeyframe>(
        light.IntensityKeys, "LIKF", 0,
        [](ChunkBytes& b, const Keyframe& k, const IntensityKeyframe& i) {
          b.u32(k.Frame).f32(i.Intensity).f32(k.Tension).f32(k.Continuity).f32(k.Bias).u32(k.Flags);
        });
  }

  void camera(const CameraEntity& camera) {
    // Eight bytes, so the reader takes the angle from the chunk and not its default.
    ChunkBytes().u32(camera.CameraWord).f32(camera.FieldOfView).emit(sink_, "CMRA");
    // Six words a record, hence the leading 24.
    keys<FOVKeyframe>(camera.FOVKeys, "FOVK", 24,
                      [](ChunkBytes& b, const Keyframe& k, const FOVKeyframe& f) {
                        b.u32(k.Frame)
                            .f32(k.Tension)
                            .f32(k.Continuity)
                            .f32(k.Bias)
                            .u32(k.Flags)
                            .f32(f.FieldOfView);
                      });
  }

  // Held by reference, so the scene and the sink must outlive the writer.
  const Scene& scene_;
  ChunkSink& sink_;
  // Filled by effects before any entity is written, then read by surface and light.
  std::unordered_map<const LightEffect*, std::string> effectNames_;
  // Holds only parents that have no name of their own.
  std::unordered_map<const Entity*, std::string> parentNames_;
};

uint32_t save(Scene* scene, ChunkSink& sink) {
  if (scene == nullptr || sink.failed()) return 0;
  SceneWriter(*scene, sink).write();
  // A result of 0 counts as a failed save for the caller.
  return sink.finish();
}

}  // namespace

uint32_t XELK_SaveSceneA(Scene* scene, const TagItem* tags) {
  int32_t unused = 0;
  auto* error = reinterpret_cast<int32_t*>(GetTagData(XELKT_SaveError, 0, tags));
  if (error == nullptr) error = &unused;
  uint32_t written = 0;
  // Tested before a sink is made for the name or buffer; nothing is written and the error becomes
  // -1.
  if (scene == nullptr) {
    written = 0;
  } else if (const auto* name =
                 reinterpret_cast<const char*>(GetTagData(XELKT_SaveFileName, 0, tags))) {
    ChunkSink sink(name);
    written = save(scene, sink);
  } else if (auto* memory = reinterpret_cast<uint8_t*>(GetTagData(XELKT_SaveBuffer, 0, tags))) {
    ChunkSink sink(memory);
    written = save(scene, sink);
  }
  *error = written != 0 ? 0 : -1;
  return written;
}
