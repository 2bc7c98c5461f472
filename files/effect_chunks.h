// The light-effect chunks both file kinds carry ("LTEF", "LENM", "LEEL", "LEEN", "LEEM"): read
// into a list of effects, given their colour tables and sorted after loading, and written.
#pragma once

#include <cstdint>

#include "files/chunk_sink.h"
#include "files/chunk_source.h"
#include "files/map_reference.h"

struct LightEffect;
struct LEffectElement;
struct Palette;
struct Scene;

enum class ChunkOutcome { NotMine, Read, Failed };

enum class NewEffectPlace { Front, End };

class EffectChunks {
 public:
  EffectChunks(LightEffect** list, NewEffectPlace place, const MapRequest& maps)
      : list_(list), place_(place), maps_(maps) {}

  ChunkOutcome read(ChunkSource& source, uint32_t id, uint32_t size);
  // Why the last chunk failed: a SceneFileReason.
  uint32_t reason() const { return reason_; }

 private:
  LightEffect** list_;
  NewEffectPlace place_;
  MapRequest maps_;
  LightEffect* effect_ = nullptr;
  LEffectElement* element_ = nullptr;
  uint32_t reason_ = 0;

  ChunkOutcome setName(ChunkSource& source, uint32_t size, char*& field);
  ChunkOutcome fail(uint32_t reason) {
    reason_ = reason;
    return ChunkOutcome::Failed;
  }
};

// With a palette every element of the effects from `first` to the end gets its blend table (an
// element of blend mode 3 has none); then each effect's elements are sorted. False when a table
// cannot be made.
bool finishEffects(LightEffect* first, Scene* scene, Palette* palette);

// "LTEF", "LENM" (the effect's name, else `name` when not null) and each element's chunks.
void writeEffect(ChunkSink& sink, const LightEffect& effect, const char* name);
