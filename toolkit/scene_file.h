// Scene files for the xelk tool: their chunks as a list, the palette a host may keep in a
// "CMAP" chunk of its own (the engine skips chunks it does not know), and scenes loaded through
// the engine with their maps looked up beside the scene file first, then by their names as
// stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/png_file.h"
#include "xelk/module_host.h"

struct Palette;
struct Scene;

namespace xelk::tools {

// The most bytes of a scene file the tool reads.
inline constexpr size_t kLargestSceneFile = size_t{256} << 20;

struct SceneChunk {
  std::string id;  // printable
  uint32_t offset;
  uint32_t size;
};

// The chunks of the FORM as far as they fit in it and in the bytes.
std::vector<SceneChunk> sceneChunks(const std::vector<uint8_t>& bytes);
// The version the "VERS" chunk gives, 0 without one.
uint32_t sceneVersion(const std::vector<uint8_t>& bytes);
// The colours of a "CMAP" chunk (three bytes a pen, the ILBM way), if there is one.
std::optional<PenColours> scenePalette(const std::vector<uint8_t>& bytes);
// The image with a "CMAP" chunk of the colours added at its end.
std::vector<uint8_t> withScenePalette(std::vector<uint8_t> image, const PenColours& colours);

// Where a map of the scene is read from: the file of that name beside the scene file, or else
// the name as it stands; empty when neither exists.
std::string mapFile(const std::string& scenePath, const std::string& name);

// A map picture by the name a scene file gives it.
struct MapPicture {
  std::string name;
  std::vector<uint8_t> bytes;
};

// A scene loaded through the engine, freed with it.
class LoadedScene {
 public:
  // Loads the image (the bytes of the scene file named `path` in messages). The pictures are
  // handed to the loader through its map hook by name; other maps the engine reads from the
  // files of their names; with `namesOnly` every map is a placeholder. Throws CommandError
  // naming the file, the chunk and the reason.
  LoadedScene(ModuleHost& engine, const std::string& path, const std::vector<uint8_t>& image,
              Palette* palette, bool namesOnly, const std::vector<MapPicture>& pictures = {});
  ~LoadedScene();
  LoadedScene(const LoadedScene&) = delete;
  LoadedScene& operator=(const LoadedScene&) = delete;

  Scene* scene() const { return scene_; }
  // The names of the maps the scene refers to, in the order of its map list.
  std::vector<std::string> mapNames() const;

 private:
  ModuleHost& engine_;
  Scene* scene_ = nullptr;
};

// The pictures of the maps the scene file names that are found beside it.
std::vector<MapPicture> picturesBeside(ModuleHost& engine, const std::string& path,
                                       const std::vector<uint8_t>& image);

// The engine's palette for the colours, through its hash table; throws CommandError naming
// `file` when it cannot be made.
Palette* enginePalette(ModuleHost& engine, const PenColours& colours, const std::string& file);

}  // namespace xelk::tools
