// What the scene-file tests share: loading an image from memory, a map hook that hands out raw
// texel blocks, and a scene written out as text, field by field, so that two scenes compare
// equal exactly when everything a file carries is equal.
#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "xelk/entity.h"
#include "xelk/light_effect.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_file.h"

namespace xelk::test {

// Moves scenes in and out of memory images and flattens them to text. Tag values are integers, so
// pointers pass through word before they go into a tag list. loadImage feeds an image to the
// engine's loader, saveImage asks the engine's writer for one, and SceneText walks a scene in its
// constructor, collecting lines in one stream that sceneText returns. The map hook and its counter
// serve loads that must not depend on map files.
inline uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }

// How many blocks the hook has handed out since the last reset.
inline int& hookCalls() {
  // The function is inline, so the files that include it share this one counter. It keeps its
  // value from one test to the next, and a test that counts must set it to 0 first.
  static int calls = 0;
  return calls;
}

// A raw 256 × 256 block of pens for any name, from the engine's heap as the hook's rule says.
inline void* rawMapHook(const char* name) {
  // Counted before the allocation, so a call that gets no memory counts too.
  ++hookCalls();
  auto* block = static_cast<uint8_t*>(XELK_malloc(256 * 256 * 2));
  // The fill byte is the length of the name, so "tiles" gives a block of 5s and names of different
  // lengths give different texels.
  if (block != nullptr) std::memset(block, static_cast<int>(std::strlen(name)), 256 * 256 * 2);
  return block;
}

// A plain pair that frees nothing: whoever receives it has to release the scene.
struct LoadResult {
  Scene* scene;
  int32_t error;
};

inline LoadResult loadImage(const std::vector<uint8_t>& image, std::vector<TagItem> extra = {}) {
  // The tests expect 0 or -1, so a 7 that survives the call shows that the loader never wrote its
  // error.
  int32_t error = 7;
  std::vector<TagItem> tags = {{XELKT_LoadBuffer, word(image.data())},
                               {XELKT_LoadError, word(&error)}};
  // The extra tags go in ahead of TAG_DONE, which ends the list, so callers pass theirs without an
  // end marker.
  tags.insert(tags.end(), extra.begin(), extra.end());
  tags.push_back({TAG_DONE, 0});
  Scene* scene = XELK_LoadSceneA(tags.data());
  return {scene, error};
}

inline const TagItem kNamesOnly = {XELKT_LoadMapNamesOnly, 1};
// A function pointer does not convert to const void*, so word cannot take it and the cast is
// spelled out.
inline const TagItem kRawMaps = {XELKT_LoadMapHook, reinterpret_cast<uintptr_t>(&rawMapHook)};

// The image the engine's writer makes of the scene.
inline std::vector<uint8_t> saveImage(Scene* scene) {
  // 4,194,304 bytes, the largest image this helper has room for; the tag list passes the buffer's
  // address but no size.
  std::vector<uint8_t> buffer(1 << 22);
  int32_t error = 7;
  const TagItem tags[] = {{XELKT_SaveBuffer, word(buffer.data())},
                          {XELKT_SaveError, word(&error)},
                          {TAG_DONE, 0}};
  const uint32_t written = XELK_SaveSceneA(scene, tags);
  // Cuts the buffer to the bytes written. After an error, or if the 7 is still there, the result
  // is empty.
  buffer.resize(error == 0 ? written : 0);
  return buffer;
}

class SceneText {
 public:
  explicit SceneText(const Scene& scene) {
    // std::hex stays in force on a stream until std::dec, so leaving out the switch back would
    // change how the later integers print.
    out_ << "clip " << scene.NearPlane << ' ' << scene.FarPlane << " flags " << std::hex
         << scene.Flags << std::dec << " fog " << scene.FogColor << ' ' << scene.FogMinDistance
         << ' ' << scene.FogMinLevel << ' ' << scene.FogMaxDistance << ' ' << scene.FogMaxLevel
         << " ambient " << scene.AmbientBrightness << ' ' << scene.AmbientScale << ' '
         << scene.AmbientColor << " back " << scene.BackColor << ' ' << scene.BackValue << ' '
         << scene.BackDetail << ' ' << map(scene.BackMap) << ' ' << map(scene.FloorMap) << ' '
         << map(scene.SkyMap) << '\n';
    for (const LightEffect* effect = scene.LightEffects; effect != nullptr; effect = effect->Next) {
      out_ << "effect " << name(effect->Name) << ' ' << effect->UserValue << '\n';
      for (const LEffectElement* e = effect->Elements; e != nullptr; e = e->Next) {
        out_ << "  element " << name(e->Name) << ' ' << e->AxisPos << ' ' << e->Size << ' '
             << e->Level << ' ' << e->Mode << ' ' << map(e->Map) << '\n';
      }
    }
    for (const Entity* entity = scene.Entities; entity != nullptr; entity = entity->Next)
      describe(*entity);
    // The camera hangs on its own pointer outside the entity list, so it needs a separate call.
    if (scene.Camera != nullptr) describe(*scene.Camera);
  }
  std::string str() const { return out_.str(); }

 private:
  // The quotes keep an empty name, '', apart from a missing one, -.
  static std::string name(const char* text) {
    return text != nullptr ? "'" + std::string(text) + "'" : "-";
  }
  // A map is written by name alone, so a placeholder without pixels reads the same as the loaded
  // map of that name.
  static std::string map(const Map* m) { return m != nullptr ? "map " + name(m->Name) : "no map"; }

  void floats(const float* values, int count) {
    for (int i = 0; i < count; ++i) out_ << ' ' << values[i];
  }
  void key(const Keyframe& k) {
    out_ << "    key " << k.Frame << ' ' << k.Tension << ' ' << k.Continuity << ' ' << k.Bias << ' '
         << k.Flags;
  }
  // The cast from Keyframe to Record needs the key to be the record's first member. The common
  // fields are written first, then values adds what the record type has beyond them.
  template <typename Record, typename Values>
  void track(const char* what, const KeyframeTrack& track, Values values) {
    for (const Keyframe* k = track.First; k != nullptr; k = k->Next) {
      out_ << what;
      key(*k);
      values(*reinterpret_cast<const Record*>(k));
      out_ << '\n';
    }
  }

  void describe(const Entity& e) {
    out_ << "entity " << e.Kind << ' ' << name(e.Name) << ' ' << e.Flags << " parent "
         << (e.Parent != nullptr ? name(e.Parent->Name) : "-");
    floats(e.Position, 3);
    floats(e.Rotation, 3);
    floats(e.Scale, 3);
    floats(e.Pivot, 3);
    out_ << '\n';
    track<EntityKeyframe>("  motion", e.EntityKeys, [this](const EntityKeyframe& k) {
      floats(k.Position, 3);
      floats(k.Rotation, 3);
      floats(k.Scale, 3);
    });
    // A morph is also an object, so it gets the object lines first and its forms and shape keys
    // after them.
    if (e.Kind == XELK_KindObject || e.Kind == XELK_KindMorph)
      object(static_cast<const ObjectEntity&>(e));
    if (e.Kind == XELK_KindMorph) {
      const auto& morph = static_cast<const MorphEntity&>(e);
      for (const MorphForm* form = morph.Forms; form != nullptr; form = form->Next) {
        out_ << "  form " << name(form->Name);
        // Each vertex takes six floats in a form, so vertex 2 starts at float 12. Only the first
        // three are written, and a form without data gives just its name.
        for (uint32_t v = 0; form->Data != nullptr && v < morph.VertexCount; ++v)
          floats(form->Data + 6 * v, 3);
        out_ << '\n';
      }
      track<MorphKeyframe>("  shape", morph.MorphKeys, [this](const MorphKeyframe& k) {
        out_ << ' ' << (k.Form ? name(k.Form->Name) : "-");
      });
    }
    if (e.Kind == XELK_KindLight) {
      const auto& light = static_cast<const LightEntity&>(e);
      out_ << "  light " << light.LightFlags << ' ' << light.Intensity << ' ' << light.Range << ' '
           << light.LightColor << ' ' << (light.LightEffect ? name(light.LightEffect->Name) : "-")
           << '\n';
      track<IntensityKeyframe>("  intensity", light.IntensityKeys,
                               [this](const IntensityKeyframe& k) { out_ << ' ' << k.Intensity; });
    }
    if (e.Kind == XELK_KindCamera) {
      const auto& camera = static_cast<const CameraEntity&>(e);
      out_ << "  camera " << camera.CameraWord << ' ' << camera.FieldOfView << '\n';
      track<FOVKeyframe>("  fov", camera.FOVKeys,
                         [this](const FOVKeyframe& k) { out_ << ' ' << k.FieldOfView; });
    }
  }

  void object(const ObjectEntity& o) {
    out_ << "  surface " << std::hex << o.SurfaceFlags << ' ' << o.Color << std::dec << ' '
         << map(o.TrnMap) << ' ' << map(o.TxtMap) << ' ' << map(o.EnvMap) << ' ' << map(o.BmpMap)
         << ' ' << o.TrnFilter << ' ' << o.TxtFilter << ' ' << o.EnvFilter << ' ' << o.BmpFilter
         << ' ' << o.LightEffectAngle << ' ' << o.PrsShift << ' '
         << (o.LightEffect ? name(o.LightEffect->Name) : "-");
    floats(o.Glow, 2);
    floats(o.Rdst, 4);
    out_ << '\n';
    for (uint32_t v = 0; v < o.VertexCount; ++v) {
      out_ << "  vertex";
      floats(o.Vertices[v].Position, 3);
      out_ << ' ' << o.Vertices[v].BaseLight << ' ' << o.Vertices[v].VertexFlags << '\n';
    }
    for (uint32_t f = 0; f < o.FaceCount; ++f) {
      const Face& face = o.Faces[f];
      out_ << "  face";
      // Corners are pointers, which differ from load to load, so the text holds their index: a
      // corner at Vertices + 2 prints 2.
      for (const Vertex* corner : face.Vert) out_ << ' ' << (corner - o.Vertices);
      floats(face.TexCoord, 6);
      // The owner is compared, not printed, because its address would differ between two equal
      // scenes.
      out_ << ' ' << face.FaceFlags << (face.Owner == &o ? "" : " foreign owner") << '\n';
    }
    track<GlowKeyframe>("  glow", o.GlowKeys, [this](const GlowKeyframe& k) { floats(k.Glow, 2); });
  }

  std::ostringstream out_;
};

// A null scene gives a fixed text, so a failed load turns up as a text difference and not as a
// crash.
inline std::string sceneText(const Scene* scene) {
  return scene != nullptr ? SceneText(*scene).str() : "no scene";
}

}  // namespace xelk::test
