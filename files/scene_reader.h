// Reading a scene file's chunks into a scene: the reader's context (the records later chunks
// attach to), the names kept for linking after the last chunk, and one handler per chunk.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "files/chunk_reading.h"
#include "files/chunk_source.h"
#include "files/effect_chunks.h"
#include "files/map_reference.h"
#include "xelk/keyframe.h"
#include "xelk/scene_file.h"

struct Entity;
struct Map;
struct MorphForm;
struct ObjectEntity;
struct Scene;

// Up to this version keys store an old flags word.
inline constexpr uint32_t kLargestVersionWithOldFlags = 5;

// An old flags word: the key moves towards its value, on the spline unless the linear bit is set.
inline uint32_t oldKeyFlags(uint32_t stored, uint32_t linearBit) {
  return KFInterpolate | ((stored & linearBit) != 0 ? uint32_t{0} : uint32_t{KFSpline});
}

// A name chunk's string and where the chunk was, for a fault found when linking.
struct PendingName {
  std::string name;
  uint32_t chunk;
  uint32_t offset;
};

// Names that refer to records of the file, resolved once every chunk has been read.
struct PendingNames {
  std::unordered_map<Entity*, PendingName> parents;
  std::unordered_map<Keyframe*, PendingName> forms;  // morph key → form name
  std::unordered_map<Entity*, PendingName> effects;  // surface or light effect
};

class SceneReader {
 public:
  SceneReader(Scene* scene, ChunkSource& source, const MapRequest& maps);

  // Every chunk up to the end of the FORM; false on the first fault, which `fault` receives.
  bool readChunks(SceneFileFault& fault);
  PendingNames& names() { return names_; }

  // What a chunk's body is: a fixed size (or a range of sizes), whole records, records whose
  // size the chunk gives first, or a string.
  enum class Shape { Fixed, Records, SizedRecords, String };
  struct Body {
    uint8_t fixed[kLargestFixedChunk];  // fixed chunks, zero beyond the size read
    uint32_t size;
    std::string name;  // string chunks
    uint32_t count;    // record chunks
    uint32_t recordSize;
  };
  using Handler = bool (SceneReader::*)(const Body& body);
  struct Rule {
    uint32_t id;
    Shape shape;
    uint32_t size;   // fixed: the largest size; records: the record size (the least, sized)
    uint32_t least;  // fixed: the smallest size allowed
    Handler handler;
  };

 private:
  // The rule of a chunk the reader knows besides the light-effect chunks, else null.
  static const Rule* findRule(uint32_t id);
  bool readChunk(const Rule& rule, uint32_t size);

  // Scene chunks.
  bool version(const Body& body);
  bool clip(const Body& body);
  bool fog(const Body& body);
  bool ambient(const Body& body);
  bool background(const Body& body);
  bool oldBackground(const Body& body);
  bool backMap(const Body& body);
  bool floorMap(const Body& body);
  bool skyMap(const Body& body);
  bool shadows(const Body& body);
  // Entity chunks.
  bool entity(const Body& body);
  bool name(const Body& body);
  bool position(const Body& body);
  bool rotation(const Body& body);
  bool oldRotation(const Body& body);
  bool pivot(const Body& body);
  bool scale(const Body& body);
  bool parent(const Body& body);
  bool motionKeys(const Body& body);
  bool oldMotionKeys(const Body& body);
  bool fixedMotionKeys(const Body& body);
  bool firstMotionKeys(const Body& body);
  // Object and morph object chunks.
  bool object(const Body& body);
  bool morphObject(const Body& body);
  bool objectVertices(const Body& body);
  bool formVertices(const Body& body);
  bool formName(const Body& body);
  bool morphKey(const Body& body);
  bool morphKeyForm(const Body& body);
  bool faces(const Body& body);
  bool colour(const Body& body);
  bool trnMap(const Body& body);
  bool txtMap(const Body& body);
  bool envMap(const Body& body);
  bool bmpMap(const Body& body);
  bool filters(const Body& body);
  bool surfaceEffect(const Body& body);
  bool surfaceEffectAngle(const Body& body);
  bool perspective(const Body& body);
  bool glow(const Body& body);
  bool glowKeys(const Body& body);
  bool keptValues(const Body& body);
  // Light and camera chunks.
  bool light(const Body& body);
  bool lightEffect(const Body& body);
  bool intensityKeys(const Body& body);
  bool camera(const Body& body);
  bool fovKeys(const Body& body);

  // False, with the reason unless one is kept already.
  bool fail(uint32_t reason);
  PendingName pending(const std::string& name) const;
  ObjectEntity* meshOwner() const;  // the current object or morph object, else null
  bool surfaceMap(const Body& body, MapPlane plane, Map* ObjectEntity::*field);
  bool vertexArray(uint32_t count);
  // Motion keys of any record layout: the track emptied, then one key per record.
  template <typename Decode>
  bool readMotionKeys(const Body& body, Decode decode);
  // Keys for the frame in the entity's track of `create`'s kind, from records of `used` bytes.
  template <typename Create, typename Fill>
  bool readKeys(const Body& body, uint32_t used, Create create, Fill fill);

  Scene* scene_;
  ChunkSource& source_;
  MapRequest maps_;
  EffectChunks effects_;
  PendingNames names_;
  uint32_t version_ = 0;
  uint32_t reason_ = 0;
  Entity* entity_ = nullptr;
  MorphForm* form_ = nullptr;
  Keyframe* morphKey_ = nullptr;
};
