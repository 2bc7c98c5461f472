// `xelk info`: what a scene file holds, for a person or (with --json) for a script: its version,
// its entities as a tree by parent with their meshes and keys, its maps and whether each is
// found, its frame range and light effects, and with --chunks every chunk with its size.
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "toolkit/command_error.h"
#include "toolkit/engine_module.h"
#include "toolkit/file_bytes.h"
#include "toolkit/scene_file.h"
#include "tools/xelk/command.h"
#include "xelk/entity.h"
#include "xelk/light_effect.h"
#include "xelk/scene.h"

namespace xelk::tools {

namespace {

// Prints the summary of one scene file from two sources: the version and the chunk list are read
// from the file's bytes, the rest from the scene the engine has loaded. The command's callback
// only stores an action; when run, it reads the file, starts the engine, loads the scene and hands
// all three to a SceneSummary. That class builds each section as a string, in text or JSON as the
// options say, and print() puts the sections together. Everything below the loading step only
// reads the scene.
struct InfoOptions {
  std::string input;
  bool chunks = false;
  bool json = false;
};

// A kind without a name here keeps its number in the text, so that such an entity is still listed
// rather than refused.
std::string kindName(uint32_t kind) {
  switch (kind) {
    case XELK_KindObject:
      return "object";
    case XELK_KindMorph:
      return "morph object";
    case XELK_KindLight:
      return "light";
    case XELK_KindVolume:
      return "volume";
    case XELK_KindCamera:
      return "camera";
    default:
      return "kind " + std::to_string(kind);
  }
}

// Walks the linked list to its null end, so a track without a first key counts 0.
uint32_t keyCount(const KeyframeTrack& track) {
  uint32_t count = 0;
  for (const Keyframe* key = track.First; key != nullptr; key = key->Next) ++count;
  return count;
}

// The tracks the entity's kind carries, by name.
std::vector<std::pair<const char*, const KeyframeTrack*>> tracksOf(const Entity& entity) {
  std::vector<std::pair<const char*, const KeyframeTrack*>> tracks = {
      {"motion", &entity.EntityKeys}};
  // The casts are unchecked: Kind alone says which derived type the entity really is, so a new
  // case must name the type that belongs to its kind.
  switch (entity.Kind) {
    case XELK_KindMorph:
      tracks.emplace_back("shape", &static_cast<const MorphEntity&>(entity).MorphKeys);
      // A morph object carries an object's tracks too, so it ends up with motion, shape and glow,
      // in that order.
      [[fallthrough]];
    case XELK_KindObject:
      tracks.emplace_back("glow", &static_cast<const ObjectEntity&>(entity).GlowKeys);
      break;
    case XELK_KindLight:
      tracks.emplace_back("intensity", &static_cast<const LightEntity&>(entity).IntensityKeys);
      break;
    case XELK_KindCamera:
      tracks.emplace_back("field of view", &static_cast<const CameraEntity&>(entity).FOVKeys);
      break;
    default:
      break;
  }
  return tracks;
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  // The bytes are taken as unsigned, since where char is signed a byte from 0x80 up would be
  // negative and pass for a control character below.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      // Six characters of escape and the closing null take seven of the eight bytes.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// A std::string must not be made from a null pointer, so an unnamed entity becomes the empty
// string.
std::string nameOf(const char* name) { return name != nullptr ? name : ""; }

// Writes the summary as text or as JSON; both walk the same structure.
class SceneSummary {
 public:
  SceneSummary(const InfoOptions& options, const std::vector<uint8_t>& bytes,
               const LoadedScene& loaded)
      : options_(options), bytes_(bytes), loaded_(loaded), scene_(*loaded.scene()) {}

  void print() {
    const std::string entities = tree();
    // The JSON form is one object on one line. frames() brings its own key, unlike the other
    // sections, and the chunks are listed here whether or not --chunks was given.
    if (options_.json) {
      std::printf(
          "{\"file\": %s, \"version\": %u, %s, \"entities\": [%s], \"camera\": %s, \"maps\": [%s], "
          "\"lightEffects\": [%s], \"chunks\": [%s]}\n",
          jsonString(options_.input).c_str(), sceneVersion(bytes_), frames().c_str(),
          entities.c_str(), entity(*scene_.Camera, "").c_str(), maps().c_str(), effects().c_str(),
          chunks().c_str());
      return;
    }
    // Every section except frames() ends its own lines, so the format adds a newline after the
    // frames only; another after the rest would leave blank lines.
    std::printf("file %s\nversion %u\n%s\nentities %u\n%s", printable(options_.input).c_str(),
                sceneVersion(bytes_), frames().c_str(), scene_.EntityCount, entities.c_str());
    std::printf("%smaps\n%slight effects\n%s", entity(*scene_.Camera, "").c_str(), maps().c_str(),
                effects().c_str());
    if (options_.chunks) std::printf("chunks\n%s", chunks().c_str());
  }

 private:
  // Takes the lowest first key and the highest last key over all tracks: keys at 10 to 50 in one
  // track and 0 to 30 in another give 0 to 50. Only the two ends of each track are looked at,
  // which relies on its keys being in frame order.
  std::string frames() const {
    bool any = false;
    uint32_t first = 0, last = 0;
    const auto visit = [&](const Entity& e) {
      for (const auto& [name, track] : tracksOf(e)) {
        if (track->First == nullptr) continue;
        // The first track with keys sets both ends outright; compared with the initial 0 instead,
        // a scene whose keys start at 10 would be told as starting at 0.
        first = any ? std::min(first, track->First->Frame) : track->First->Frame;
        last = any ? std::max(last, track->Last->Frame) : track->Last->Frame;
        any = true;
      }
    };
    for (const Entity* e = scene_.Entities; e != nullptr; e = e->Next) visit(*e);
    // The camera hangs from the scene by its own pointer, so it is visited apart from the walk
    // over the entity list.
    visit(*scene_.Camera);
    if (options_.json) {
      return any ? "\"frames\": {\"first\": " + std::to_string(first) +
                       ", \"last\": " + std::to_string(last) + "}"
                 : "\"frames\": null";
    }
    return any ? "frames " + std::to_string(first) + " to " + std::to_string(last)
               : "frames none (no keys)";
  }

  // One entity: text "kind "name": mesh, keys" on a line, JSON an object with its children.
  std::string entity(const Entity& e, const std::string& children, int depth = 0) const {
    std::string keys;
    // The separator depends on what is already in the string, giving for example motion 3, glow 2
    // in text and the same pairs with quoted names in JSON.
    for (const auto& [name, track] : tracksOf(e)) {
      const std::string count = std::to_string(keyCount(*track));
      keys += options_.json
                  ? std::string(keys.empty() ? "" : ", ") + jsonString(name) + ": " + count
                  : std::string(keys.empty() ? "" : ", ") + name + " " + count;
    }
    const bool mesh = e.Kind == XELK_KindObject || e.Kind == XELK_KindMorph;
    // This reference fits only objects and morph objects, so its vertex and face counts may be
    // read only where mesh is true.
    const auto& object = static_cast<const ObjectEntity&>(e);
    if (options_.json) {
      std::string out = "{\"kind\": " + jsonString(kindName(e.Kind)) +
                        ", \"name\": " + (e.Name ? jsonString(e.Name) : "null") + ", \"keys\": {" +
                        keys + "}";
      if (mesh) {
        out += ", \"vertices\": " + std::to_string(object.VertexCount) +
               ", \"faces\": " + std::to_string(object.FaceCount);
      }
      // Nesting already tells an entity's parent, but the camera is printed outside the tree, so
      // it names its parent instead of listing children.
      if (e.Kind != XELK_KindCamera) out += ", \"children\": [" + children + "]";
      if (e.Kind == XELK_KindCamera)
        out += std::string(", \"parent\": ") +
               (e.Parent ? jsonString(nameOf(e.Parent->Name)) : "null");
      return out + "}";
    }
    // Two spaces, and two more for each level: a root is indented by 2, its grandchild by 6.
    std::string line = std::string(2 * depth + 2, ' ') + kindName(e.Kind) + " " +
                       (e.Name ? "\"" + printable(e.Name) + "\"" : "(unnamed)") + ":";
    if (mesh)
      line += " " + std::to_string(object.VertexCount) + " vertices, " +
              std::to_string(object.FaceCount) + " faces,";
    line += " keys: " + keys;
    if (e.Kind == XELK_KindCamera && e.Parent != nullptr)
      line += "; parent \"" + printable(nameOf(e.Parent->Name)) + "\"";
    // The children come already indented and with their line ends, so they simply follow their
    // parent's line.
    return line + "\n" + children;
  }

  // The entities by parent: each below its parent, in list order; entities whose parents loop
  // have no root and are shown at the top after the others.
  std::string tree() const {
    // Shared by both passes and every level of the walk, so that each entity is printed once.
    std::set<const Entity*> shown;
    const std::function<std::string(const Entity&, int)> walk = [&](const Entity& e, int depth) {
      // Marked before its children are looked for, so that a loop of parents leading back here
      // ends instead of recursing for ever.
      shown.insert(&e);
      std::string children;
      // The scene is searched for children by their Parent pointers, so the whole list is read
      // once for each entity shown.
      for (const Entity* c = scene_.Entities; c != nullptr; c = c->Next) {
        if (c->Parent == &e && shown.count(c) == 0) {
          children += (options_.json && !children.empty() ? ", " : "") + walk(*c, depth + 1);
        }
      }
      return entity(e, children, depth);
    };
    std::string out;
    // The first pass starts from entities without a parent, the second from whatever is left. If A
    // and B are each other's parent and A is listed first, the first pass skips both; the second
    // starts at A and shows B below it, where A is not repeated.
    for (int pass = 0; pass < 2; ++pass) {
      for (const Entity* e = scene_.Entities; e != nullptr; e = e->Next) {
        if (shown.count(e) != 0 || (pass == 0 && e->Parent != nullptr)) continue;
        out += (options_.json && !out.empty() ? ", " : "") + walk(*e, 0);
      }
    }
    return out;
  }

  std::string maps() const {
    std::string out;
    for (const std::string& name : loaded_.mapNames()) {
      // The lookup starts from the scene file's path; an empty result means the map was not found
      // and becomes null in JSON.
      const std::string file = mapFile(options_.input, name);
      if (options_.json) {
        out += std::string(out.empty() ? "" : ", ") + "{\"name\": " + jsonString(name) +
               ", \"file\": " + (file.empty() ? "null" : jsonString(file)) + "}";
      } else {
        out += "  " + printable(name) + ": " +
               (file.empty() ? "not found" : "found at " + printable(file)) + "\n";
      }
    }
    return out;
  }

  std::string effects() const {
    std::string out;
    for (const LightEffect* effect = scene_.LightEffects; effect != nullptr;
         effect = effect->Next) {
      // The elements are counted by walking their list; an effect without any is still listed,
      // with 0.
      uint32_t elements = 0;
      for (const LEffectElement* e = effect->Elements; e != nullptr; e = e->Next) ++elements;
      if (options_.json) {
        out += std::string(out.empty() ? "" : ", ") +
               "{\"name\": " + (effect->Name ? jsonString(effect->Name) : "null") +
               ", \"elements\": " + std::to_string(elements) + "}";
      } else {
        out += "  " +
               (effect->Name ? "\"" + printable(effect->Name) + "\"" : std::string("(unnamed)")) +
               ": " + std::to_string(elements) + " elements\n";
      }
    }
    return out;
  }

  std::string chunks() const {
    std::string out;
    for (const SceneChunk& chunk : sceneChunks(bytes_)) {
      if (options_.json) {
        out += std::string(out.empty() ? "" : ", ") + "{\"id\": " + jsonString(chunk.id) +
               ", \"offset\": " + std::to_string(chunk.offset) +
               ", \"size\": " + std::to_string(chunk.size) + "}";
      } else {
        out += "  " + chunk.id + " " + std::to_string(chunk.size) + " bytes at " +
               std::to_string(chunk.offset) + "\n";
      }
    }
    return out;
  }

  // All four refer to things the caller owns, so a summary must not outlive them; showInfo uses it
  // up within one statement.
  const InfoOptions& options_;
  const std::vector<uint8_t>& bytes_;
  const LoadedScene& loaded_;
  const Scene& scene_;
};

int showInfo(const InfoOptions& options) {
  const std::vector<uint8_t> bytes = readFileBytes(options.input, kLargestSceneFile);
  // Declared before the loaded scene, which is built on it, so that the engine is destroyed after
  // the scene.
  std::unique_ptr<ModuleHost> engine = startEngine();
  const LoadedScene loaded(*engine, options.input, bytes, nullptr, true);
  SceneSummary(options, bytes, loaded).print();
  return 0;
}

}  // namespace

void addInfoCommand(CLI::App& app, CommandAction& action) {
  auto options = std::make_shared<InfoOptions>();
  CLI::App* info = app.add_subcommand("info", "tell what a scene file holds");
  info->add_option("SCENE", options->input, "the scene file (.xelk)")->required();
  info->add_flag("--chunks", options->chunks, "list every chunk with its size");
  info->add_flag("--json", options->json, "print the summary as JSON (chunks included)");
  // The shared pointer is copied into both lambdas, which keeps the parsed options alive until the
  // action runs; action itself is held by reference and must outlive the parsing.
  info->callback([options, &action] {
    action = {options->input, [options] { return showInfo(*options); }};
  });
}

}  // namespace xelk::tools
