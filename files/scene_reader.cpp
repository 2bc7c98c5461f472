// The chunk loop of the scene reader, its table of chunks, and the chunks of the scene itself.
#include "files/scene_reader.h"

#include "files/big_endian.h"
#include "files/chunk_id.h"
#include "numeric/fixed_point.h"
#include "xelk/map.h"
#include "xelk/scene.h"

namespace {

using R = SceneReader;
using Shape = SceneReader::Shape;

// Versions 0 to 3 store the clip planes as integers, later ones as floats.
constexpr uint32_t kLargestVersionWithIntegerClip = 3;

}  // namespace

// Searches the table from the top. Null makes readChunks skip the chunk instead of failing.
const SceneReader::Rule* SceneReader::findRule(uint32_t id) {
  // For fixed chunks the two numbers are the largest and smallest size: GAMB passes with 4 to 8
  // bytes, BCK2 only with 16. For records the first number is the record size, or its lower limit
  // when sized, and must not be 0 because readChunk divides by it. No fixed size may exceed
  // kLargestFixedChunk, the length of the buffer in Body.
  static const Rule kRules[] = {
      {chunkId("VERS"), Shape::Fixed, 4, 4, &R::version},
      {chunkId("CLIP"), Shape::Fixed, 8, 8, &R::clip},
      {chunkId("FOG "), Shape::Fixed, 28, 28, &R::fog},
      {chunkId("GAMB"), Shape::Fixed, 8, 4, &R::ambient},
      {chunkId("BCK2"), Shape::Fixed, 16, 16, &R::background},
      {chunkId("BACK"), Shape::Fixed, 12, 12, &R::oldBackground},
      {chunkId("BMAP"), Shape::String, 0, 0, &R::backMap},
      {chunkId("FLOR"), Shape::String, 0, 0, &R::floorMap},
      {chunkId("SKY "), Shape::String, 0, 0, &R::skyMap},
      {chunkId("SHDW"), Shape::Fixed, 4, 0, &R::shadows},
      {chunkId("ENTY"), Shape::Fixed, 8, 8, &R::entity},
      {chunkId("NAME"), Shape::String, 0, 0, &R::name},
      {chunkId("POSN"), Shape::Fixed, 12, 12, &R::position},
      {chunkId("ROT2"), Shape::Fixed, 12, 12, &R::rotation},
      {chunkId("ROTN"), Shape::Fixed, 12, 12, &R::oldRotation},
      {chunkId("PIVT"), Shape::Fixed, 12, 12, &R::pivot},
      {chunkId("SIZE"), Shape::Fixed, 12, 12, &R::scale},
      {chunkId("PRNT"), Shape::String, 0, 0, &R::parent},
      {chunkId("KEY3"), Shape::Records, 56, 0, &R::motionKeys},
      {chunkId("KEY2"), Shape::Records, 44, 0, &R::oldMotionKeys},
      {chunkId("FKEY"), Shape::Records, 44, 0, &R::fixedMotionKeys},
      {chunkId("KEYF"), Shape::Records, 32, 0, &R::firstMotionKeys},
      {chunkId("OBJT"), Shape::Fixed, 4, 4, &R::object},
      {chunkId("MOBJ"), Shape::Fixed, 4, 4, &R::morphObject},
      {chunkId("AVTX"), Shape::Records, 20, 0, &R::objectVertices},
      {chunkId("VRTX"), Shape::Records, 16, 0, &R::formVertices},
      {chunkId("MFNM"), Shape::String, 0, 0, &R::formName},
      {chunkId("MFKF"), Shape::Fixed, 20, 8, &R::morphKey},
      {chunkId("MKFN"), Shape::String, 0, 0, &R::morphKeyForm},
      {chunkId("FACE"), Shape::Records, 40, 0, &R::faces},
      {chunkId("COLR"), Shape::Fixed, 4, 4, &R::colour},
      {chunkId("TRNS"), Shape::String, 0, 0, &R::trnMap},
      {chunkId("TXTR"), Shape::String, 0, 0, &R::txtMap},
      {chunkId("ENVR"), Shape::String, 0, 0, &R::envMap},
      {chunkId("BUMP"), Shape::String, 0, 0, &R::bmpMap},
      {chunkId("MFLT"), Shape::Fixed, 16, 16, &R::filters},
      {chunkId("SPRE"), Shape::String, 0, 0, &R::surfaceEffect},
      {chunkId("SPTR"), Shape::Fixed, 4, 4, &R::surfaceEffectAngle},
      {chunkId("PCOR"), Shape::Fixed, 4, 4, &R::perspective},
      {chunkId("GLOW"), Shape::Fixed, 8, 4, &R::glow},
      {chunkId("GLWK"), Shape::SizedRecords, 28, 0, &R::glowKeys},
      {chunkId("RDST"), Shape::Fixed, 16, 16, &R::keptValues},
      {chunkId("LGHT"), Shape::Fixed, 16, 0, &R::light},
      {chunkId("LGTE"), Shape::String, 0, 0, &R::lightEffect},
      {chunkId("LIKF"), Shape::Records, 24, 0, &R::intensityKeys},
      {chunkId("CMRA"), Shape::Fixed, 8, 0, &R::camera},
      {chunkId("FOVK"), Shape::SizedRecords, 24, 0, &R::fovKeys},
  };
  for (const Rule& rule : kRules) {
    if (rule.id == id) return &rule;
  }
  return nullptr;
}

// The scene and the source are kept by pointer and reference, so both must outlive the reader.
SceneReader::SceneReader(Scene* scene, ChunkSource& source, const MapRequest& maps)
    : scene_(scene),
      source_(source),
      maps_(maps),
      effects_(&scene->LightEffects, NewEffectPlace::End, maps) {}

// The effect reader is offered each chunk first, and only those it declines reach the table. The
// loop also ends when the source itself fails, so the source is asked again afterwards before the
// read counts as complete.
bool SceneReader::readChunks(SceneFileFault& fault) {
  uint32_t id = 0, size = 0;
  bool read = true;
  while (read && source_.next(id, size)) {
    const ChunkOutcome effect = effects_.read(source_, id, size);
    if (effect == ChunkOutcome::Failed) {
      read = fail(effects_.reason());
    } else if (effect == ChunkOutcome::NotMine) {
      const Rule* rule = findRule(id);
      read = rule == nullptr ? source_.skipRest(true) : readChunk(*rule, size);
    }
  }
  if (read && !source_.failed()) return true;
  // A source that failed says why; a chunk that failed without a reason lacked its record.
  fault = {source_.chunkId(), source_.chunkOffset(),
           source_.failed() ? source_.reason()
           : reason_ != 0   ? reason_
                            : uint32_t{SFRNoContext}};
  return false;
}

// The first reason wins, so a caller further up cannot replace a precise reason with a general
// one.
bool SceneReader::fail(uint32_t reason) {
  if (reason_ == 0) reason_ = reason;
  return false;
}

// Takes the position from the source, so it has to be called while the name's chunk is still the
// current one.
PendingName SceneReader::pending(const std::string& name) const {
  return {name, source_.chunkId(), source_.chunkOffset()};
}

// The body is checked against the chunk's shape before its handler sees it: fixed chunks of
// a size the table allows, records that fill the chunk exactly, a string with its NUL.
bool SceneReader::readChunk(const Rule& rule, uint32_t size) {
  Body body{};
  body.size = size;
  switch (rule.shape) {
    case Shape::Fixed:
      if (size < rule.least || size > rule.size) return fail(SFRSize);
      if (!readFixed(source_, size, body.fixed)) return false;
      break;
    case Shape::Records:
      // A KEY3 chunk of 112 bytes holds 112 / 56 = 2 records; one of 100 leaves 44 over and is
      // refused. An empty chunk passes with a count of 0.
      if (size % rule.size != 0) return fail(SFRRecords);
      body.count = size / rule.size;
      body.recordSize = rule.size;
      break;
    case Shape::SizedRecords: {
      uint8_t field[4];
      if (size < 4) return fail(SFRSize);
      if (!source_.read(field, 4)) return false;
      body.recordSize = readU32(field);
      // The lower limit also keeps a stored size of 0 away from the division below. With 60 bytes
      // and a stored size of 28, the count is (60 - 4) / 28 = 2.
      if (body.recordSize < rule.size) return fail(SFRRecordSize);
      if ((size - 4) % body.recordSize != 0) return fail(SFRRecords);
      body.count = (size - 4) / body.recordSize;
      break;
    }
    case Shape::String:
      if (!readName(source_, size, body.name)) return fail(SFRNoNul);
      break;
  }
  // Record bodies are still unread here, so the handler must take them from the source to the last
  // byte. Bytes left over fail the chunk even when the handler returns true.
  return (this->*rule.handler)(body) && source_.left() == 0;
}

// Must come before the chunks whose layout depends on it: version_ starts at 0, so a CLIP read
// earlier is taken as integers.
bool SceneReader::version(const Body& body) {
  version_ = readU32(body.fixed);
  return true;
}

bool SceneReader::clip(const Body& body) {
  const bool integers = version_ <= kLargestVersionWithIntegerClip;
  // The same four bytes mean different things: 00 00 00 64 gives 100.0 as an integer, while a
  // float 100.0 is stored as 42 C8 00 00.
  scene_->NearPlane = integers ? float(readI32(body.fixed)) : readF32(body.fixed);
  scene_->FarPlane = integers ? float(readI32(body.fixed + 4)) : readF32(body.fixed + 4);
  return true;
}

bool SceneReader::fog(const Body& body) {
  const uint8_t* b = body.fixed;
  // The shift binds before the mask, so a stored mode of 2 becomes 0x2000 and is then masked. The
  // old mode is cleared first, whereas the fog flags below are only added to those already set.
  scene_->Flags = (scene_->Flags & ~SceneFogModeMask) | (readU32(b) << 12 & SceneFogModeMask);
  scene_->FogColor = readU32(b + 4);
  scene_->FogMinDistance = readI32(b + 8);
  scene_->FogMinLevel = readI32(b + 12);
  scene_->FogMaxDistance = readI32(b + 16);
  scene_->FogMaxLevel = readI32(b + 20);
  scene_->Flags |= readU32(b + 24) & SceneFogFlagsMask;
  return true;
}

bool SceneReader::ambient(const Body& body) {
  // The table lets 4 to 8 bytes through, but a size of 5 to 7 would cut the second float short.
  if (body.size != 4 && body.size != 8) return fail(SFRSize);
  scene_->AmbientBrightness = readF32(body.fixed);
  scene_->AmbientScale = body.size == 8 ? readF32(body.fixed + 4) : 1.0f;
  // Copies one grey level into three bytes: 0.5 gives 127.5, cut to 127 or 0x7F, and so 0x7F7F7F.
  // The bytes are equal for a brightness from 0 to 1.
  scene_->AmbientColor = uint32_t(truncToInt32(scene_->AmbientBrightness * 255.0f)) * 0x010101u;
  return true;
}

bool SceneReader::background(const Body& body) {
  // Replaces the background bits and keeps the other flags; a stored 1 becomes 0x100 before the
  // mask.
  scene_->Flags =
      (scene_->Flags & ~SceneBackgroundMask) | (readU32(body.fixed) << 8 & SceneBackgroundMask);
  scene_->BackColor = readU32(body.fixed + 4);
  scene_->BackValue = readU32(body.fixed + 8);
  scene_->BackDetail = body.size == 16 ? readU32(body.fixed + 12) : 0;
  return true;
}

// The 12-byte form lacks only the last word, which background() sees from the size and sets to 0.
bool SceneReader::oldBackground(const Body& body) { return background(body); }

// The result is stored before it is tested, so a map that cannot be had leaves the field null and
// ends the read with SFRMap.
bool SceneReader::backMap(const Body& body) {
  return (scene_->BackMap = mapByName(maps_, body.name, MapPlane::Plain)) != nullptr ||
         fail(SFRMap);
}
bool SceneReader::floorMap(const Body& body) {
  return (scene_->FloorMap = mapByName(maps_, body.name, MapPlane::Plain)) != nullptr ||
         fail(SFRMap);
}
bool SceneReader::skyMap(const Body& body) {
  return (scene_->SkyMap = mapByName(maps_, body.name, MapPlane::Plain)) != nullptr || fail(SFRMap);
}

bool SceneReader::shadows(const Body& body) {
  // Two bytes 00 10 give 0x00100000, since the rest of the buffer is zero. Bits are only added, so
  // an empty chunk changes nothing.
  scene_->Flags |= readU32(body.fixed);  // a shorter chunk holds the high bytes
  return true;
}
