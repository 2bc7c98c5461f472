/*
 * Reads and extends scene files at two levels. The byte level lists the chunks of the big-endian
 * FORM, and the version and palette readers search that list, while the palette writer appends a
 * chunk and corrects the FORM's size. The engine level loads a whole image: map pictures are first
 * copied into engine blocks kept in one shared table, the load hook takes them out by name, and
 * whatever is left is freed. A names-only load finds out which maps a scene wants, so that their
 * files can be read before the real load.
 */
#include "toolkit/scene_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "toolkit/command_error.h"
#include "toolkit/file_bytes.h"
#include "toolkit/palette_file.h"
#include "xelk/call_channel.h"
#include "xelk/lights.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/palette.h"
#include "xelk/scene.h"
#include "xelk/scene_file.h"
#include "xelk/scene_ops.h"
#include "xelk/typed_call.h"

namespace xelk::tools {

namespace {

constexpr size_t kLargestMapFile = size_t{64} << 20;
constexpr size_t kRawBlockBytes = 256 * 256 * 2;  // room for a raw block in either colour model

uint32_t bigEndian(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// The highest byte comes first, so 0x56455253 reads "VERS".
std::string idText(uint32_t id) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += char(id >> shift & 0xFF);
  return printable(text);
}

// The map files of the scene being loaded, in engine blocks, handed out by the hook; the loader
// owns what it is given, the rest is freed after the load. One load runs at a time.
std::map<std::string, void*>& preparedMaps() {
  static std::map<std::string, void*> maps;
  return maps;
}

// Taking the entry out of the table passes the block to the loader; the constructor's clean-up
// then no longer sees it. Null means no picture was prepared under that name.
void* handOutMap(const char* name) {
  auto& maps = preparedMaps();
  const auto found = maps.find(name);
  if (found == maps.end()) return nullptr;
  void* block = found->second;
  maps.erase(found);
  return block;
}

}  // namespace

std::vector<SceneChunk> sceneChunks(const std::vector<uint8_t>& bytes) {
  std::vector<SceneChunk> chunks;
  // The first chunk starts at 12, after the FORM's id, its size and its type, four bytes each.
  if (bytes.size() < 12) return chunks;
  // The FORM's size does not count its first 8 bytes. Taking the smaller value keeps the walk
  // inside the bytes when the file is cut short.
  const size_t end = std::min<size_t>(bytes.size(), size_t{bigEndian(&bytes[4])} + 8);
  for (size_t at = 12; at + 8 <= end;) {
    const uint32_t size = bigEndian(&bytes[at + 4]);
    // The loop condition guarantees at + 8 <= end, so the subtraction cannot wrap; a chunk
    // reaching past the end stops the list, keeping those before it.
    if (size > end - at - 8) break;
    chunks.push_back({idText(bigEndian(&bytes[at])), uint32_t(at), size});
    // A chunk at 12 with 4 data bytes puts the next one at 24.
    at += 8 + size;
  }
  return chunks;
}

uint32_t sceneVersion(const std::vector<uint8_t>& bytes) {
  for (const SceneChunk& chunk : sceneChunks(bytes)) {
    // The offset is that of the chunk's header, so its data starts 8 bytes on; a "VERS" chunk of
    // another size is passed over.
    if (chunk.id == "VERS" && chunk.size == 4) return bigEndian(&bytes[chunk.offset + 8]);
  }
  return 0;
}

std::optional<PenColours> scenePalette(const std::vector<uint8_t>& bytes) {
  for (const SceneChunk& chunk : sceneChunks(bytes)) {
    if (chunk.id != "CMAP") continue;
    std::vector<uint32_t> colours;
    // One or two bytes left over at the end make no colour. The first "CMAP" chunk decides; later
    // ones are not looked at.
    for (uint32_t i = 0; i + 3 <= chunk.size; i += 3) {
      const uint8_t* rgb = &bytes[chunk.offset + 8 + i];
      colours.push_back(uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]);
    }
    return penColours(colours);
  }
  return std::nullopt;
}

std::vector<uint8_t> withScenePalette(std::vector<uint8_t> image, const PenColours& colours) {
  // The size is big-endian: 0x00000300 = 768 = 256 × 3.
  const uint8_t header[8] = {'C', 'M', 'A', 'P', 0, 0, 3, 0};  // 768 bytes
  image.insert(image.end(), header, header + 8);
  for (uint32_t rgb : colours)
    image.insert(image.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
  // The FORM's size is written back after the chunk is in place. An image of 1000 bytes grows by
  // 776 to 1776 and gets the size 1768; it must come with at least its 8-byte header.
  const auto formSize = uint32_t(image.size() - 8);
  for (int i = 0; i < 4; ++i) image[4 + i] = uint8_t(formSize >> (24 - 8 * i));
  return image;
}

std::string mapFile(const std::string& scenePath, const std::string& name) {
  std::error_code error;
  // An absolute name replaces the folder in this join and is then looked up as it stands.
  const std::filesystem::path beside = std::filesystem::path(scenePath).parent_path() / name;
  if (!name.empty() && std::filesystem::is_regular_file(beside, error)) return beside.string();
  if (!name.empty() && std::filesystem::is_regular_file(name, error)) return name;
  return {};
}

Palette* enginePalette(ModuleHost& engine, const PenColours& colours, const std::string& file) {
  // The tag below carries the address of this table, so it has to live until the engine call
  // returns.
  const std::vector<uint32_t> table = hostColourTable(colours);
  XELK_CALL(engine, XELK_InitFFBPpower2);
  const TagItem tags[] = {{XELKT_PaletteColors, toWord(table.data())},
                          {XELKT_PaletteHash, 1},
                          {TAG_DONE, 0}};
  Palette* palette = XELK_CALL(engine, XELK_AllocPaletteA, tags);
  if (palette == nullptr) throw CommandError(file, "the engine cannot make the palette");
  return palette;
}

std::vector<MapPicture> picturesBeside(ModuleHost& engine, const std::string& path,
                                       const std::vector<uint8_t>& image) {
  std::vector<MapPicture> pictures;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // The names are copies held by the returned vector, so the loop does not depend on the temporary
  // scene staying loaded.
  for (const std::string& name : LoadedScene(engine, path, image, nullptr, true).mapNames()) {
    std::error_code error;
    const std::filesystem::path beside = folder / name;
    // A map not found here is left out, and the hook will answer null for its name.
    if (std::filesystem::is_regular_file(beside, error)) {
      pictures.push_back({name, readFileBytes(beside.string(), kLargestMapFile)});
    }
  }
  return pictures;
}

// The hook calls nothing of the engine (the engine's task is busy loading): the pictures are in
// engine blocks before the load starts.
LoadedScene::LoadedScene(ModuleHost& engine, const std::string& path,
                         const std::vector<uint8_t>& image, Palette* palette, bool namesOnly,
                         const std::vector<MapPicture>& pictures)
    : engine_(engine) {
  auto& prepared = preparedMaps();
  for (const MapPicture& picture : pictures) {
    // A names-only load prepares nothing, and a name given twice keeps its first picture, so no
    // block is overwritten and lost.
    if (namesOnly || prepared.count(picture.name) != 0) continue;
    // A picture of 1000 bytes still gets a block of 131072.
    const size_t size = std::max(picture.bytes.size(), kRawBlockBytes);
    auto* block = static_cast<uint8_t*>(XELK_CALL(engine, XELK_malloc, size));
    // The table outlives this object, and the destructor does not run when the constructor throws,
    // so the blocks made so far are freed here.
    if (block == nullptr) {
      for (auto& [name, made] : prepared) XELK_CALL(engine, XELK_free, made);
      prepared.clear();
      throw CommandError(picture.name, "the engine's heap cannot hold it");
    }
    std::memcpy(block, picture.bytes.data(), picture.bytes.size());
    prepared[picture.name] = block;
  }
  int32_t error = -1;
  SceneFileFault fault{};
  const TagItem tags[] = {{XELKT_LoadBuffer, toWord(image.data())},
                          {XELKT_LoadError, toWord(&error)},
                          {XELKT_LoadFault, toWord(&fault)},
                          {XELKT_LoadPalette, toWord(palette)},
                          {XELKT_LoadMapNamesOnly, namesOnly},
                          {XELKT_LoadMapHook, toWord(namesOnly ? nullptr : &handOutMap)},
                          {TAG_DONE, 0}};
  scene_ = XELK_CALL(engine, XELK_LoadSceneA, tags);
  // Blocks the hook handed out have left the table, so this frees just those the loader never
  // asked for. It comes before the result is looked at and so covers a failed load too.
  for (auto& [name, block] : prepared) XELK_CALL(engine, XELK_free, block);
  prepared.clear();
  if (scene_ != nullptr) return;
  std::string where;
  if (fault.Chunk != 0)
    where = "chunk " + idText(fault.Chunk) + " at offset " + std::to_string(fault.Offset) + ": ";
  throw CommandError(path, where + sceneFileReasonText(fault.Reason));
}

LoadedScene::~LoadedScene() {
  if (scene_ == nullptr) return;
  // The shade table is reached through the scene and therefore has to go before it.
  XELK_CALL(engine_, XELK_FreeGouraudShadeLUT, scene_);
  XELK_CALL(engine_, XELK_FreeScene, scene_);
}

std::vector<std::string> LoadedScene::mapNames() const {
  std::vector<std::string> names;
  // Maps without a name are skipped, so the result can be shorter than the map list.
  for (const Map* map = scene_->Maps; map != nullptr; map = map->Next) {
    if (map->Name != nullptr) names.emplace_back(map->Name);
  }
  return names;
}

}  // namespace xelk::tools
