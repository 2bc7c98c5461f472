// `xelk map`: loads a picture as the engine loads a texture map (an ILBM picture, or a raw
// 256 × 256 block of texels) and writes the texels the engine holds as a PNG picture, or tells
// the map's sizes, flags and planes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/command_error.h"
#include "toolkit/engine_module.h"
#include "toolkit/file_bytes.h"
#include "toolkit/ilbm_picture.h"
#include "toolkit/output_file.h"
#include "toolkit/palette_file.h"
#include "toolkit/png_file.h"
#include "tools/xelk/command.h"
#include "xelk/color_model.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/palette.h"
#include "xelk/scene.h"
#include "xelk/typed_call.h"

namespace xelk::tools {

namespace {

// Inspects the file on the host first, so that a picture the engine could not use is refused with
// a reason, and then lets the engine load the same bytes. showMap runs the steps in a fixed order:
// read and inspect, check, start the engine and set its colour model, make the palette if one is
// given, copy the bytes into engine memory, load the map. The result is then either described by
// printInfo or written as a PNG. What is allocated in the engine on the way is kept in an
// EngineRecords, which frees it on every way out.
constexpr uint32_t kRawSide = 256;
// The largest map file the command reads (an ILBM picture with all its chunks, or a raw block);
// the one place to change it.
constexpr size_t kLargestMapFile = 64 << 20;

struct MapOptions {
  std::string input;
  std::string model = "clut8";
  std::string palette;
  std::string output;
  bool info = false;
  bool bump = false;
  bool alpha = false;
  bool mip = false;
  bool raw = false;
};

// Reads the texels as 16-bit words, so it is only for a map loaded in the rgb15 model.
std::vector<uint8_t> rgbOfTexels(const Map& map) {
  return rgbOfRgb15(static_cast<const uint16_t*>(map.Pixels), size_t(map.Width) * map.Height);
}

// Names the set bits in the table's order, so bump and mip together give "bump mip". A bit missing
// from the table is left out here but still shows in the hexadecimal value printInfo prints beside
// the names.
std::string flagNames(uint32_t flags) {
  static constexpr struct {
    uint32_t bit;
    const char* name;
  } kNames[] = {{MFBump, "bump"},  {MFAlpha, "alpha"}, {MFMip, "mip"},
                {MF256, "256x256"}, {MFPowerOfTwo, "power-of-two"}, {MFSquare, "square"}};
  std::string names;
  for (const auto& entry : kNames) {
    if (flags & entry.bit) names += std::string(names.empty() ? "" : " ") + entry.name;
  }
  return names.empty() ? "none" : names;
}

void printInfo(const std::optional<IlbmPicture>& picture, const Map& map) {
  // These lines describe the file as the host's own inspection found it; those after this branch
  // describe the map the engine made of it.
  if (picture) {
    std::printf("source ilbm\n");
    std::printf("bitplanes %u\n", picture->planes);
    std::printf("compression %s\n", picture->compression == 1 ? "byterun1" : "none");
    std::printf("mask-plane %s\n", picture->masking == 1 ? "yes" : "no");
    std::printf("cmap-colours %zu\n", picture->colours.size());
  } else {
    std::printf("source raw\n");
  }
  std::printf("size %ux%u\n", map.Width, map.Height);
  std::printf("texel-bytes %u\n", map.PixelSize);
  std::printf("flags 0x%04X %s\n", map.Flags, flagNames(map.Flags).c_str());
  // Shifts and masks are told only for a map the engine has flagged as having power-of-two sides.
  if (map.Flags & MFPowerOfTwo) {
    std::printf("shifts %u %u\n", map.WidthShift, map.HeightShift);
    std::printf("masks %u %u\n", map.WidthMask, map.HeightMask);
  }
  std::printf("bump-plane %s\n", map.Bump ? "yes" : "no");
  std::printf("alpha-plane %s\n", map.Alpha8 ? "yes" : "no");
  if (map.Flags & MFMip) std::printf("mip-levels %u\n", map.MipLevels);
}

// Checks the engine would make silently (by taking the picture as raw texels), made here with
// their reasons.
void checkLoadable(const MapOptions& options, const std::optional<IlbmPicture>& picture,
                   size_t fileSize, uint32_t texelBytes, bool havePalette) {
  if (!picture) {
    // 256 × 256 texels take 65536 bytes in clut8 and 131072 in rgb15.
    const size_t rawBytes = size_t(kRawSide) * kRawSide * texelBytes;
    // Tested before the size, so that without --raw the user learns of that option whatever the
    // file's length.
    if (!options.raw) {
      throw CommandError(options.input, "not an IFF ILBM picture (with --raw its first " +
                                            std::to_string(rawBytes) + " bytes are taken as texels)");
    }
    // This is a minimum only: a longer file passes.
    if (fileSize < rawBytes) {
      throw CommandError(options.input, "neither an ILBM picture nor a raw block of " +
                                            std::to_string(rawBytes) + " bytes");
    }
    return;
  }
  // Up to 8 bitplanes can number 256 palette entries; a picture with more is treated as holding
  // colours directly.
  const bool trueColour = picture->planes > 8;
  // One-byte texels are pen numbers, so a picture without pens of its own needs a palette to be
  // fitted to.
  if (trueColour && texelBytes == 1 && !havePalette) {
    throw CommandError(options.input, "a true-colour picture needs --palette in the clut8 model");
  }
  if (!trueColour && texelBytes == 2 && !picture->cmapBeforeBody) {
    throw CommandError(options.input, "a palette picture needs a CMAP before its BODY in the rgb15 model");
  }
}

// What the command makes in the engine, freed however the command ends (a failed write
// included). A block the engine took as raw texels is the map's, freed with it.
struct EngineRecords {
  ModuleHost& engine;
  Palette* palette = nullptr;
  uint8_t* block = nullptr;
  Map* map = nullptr;
  // Filled in by the engine through XELKT_MapRaw; 1 means it took the block as the map's texels.
  int32_t raw = 0;

  ~EngineRecords() {
    // Decided before anything is freed. Without a map nobody has taken the block over, so it is
    // freed here even if raw was set; freeing it as well as a raw map would free it twice.
    const bool blockIsTheMaps = map != nullptr && raw == 1;
    XELK_CALL(engine, XELK_FreeMap, map);
    if (!blockIsTheMaps) XELK_CALL(engine, XELK_free, block);
    XELK_CALL(engine, XELK_FreePalette, palette);
  }
};

int showMap(const MapOptions& options) {
  // With --info nothing is written, so an output path given along with it is not checked.
  // Otherwise neither the picture nor the palette file may be the output.
  if (!options.info) {
    refuseOutputOverInput(options.input, options.output);
    if (!options.palette.empty()) refuseOutputOverInput(options.palette, options.output);
  }
  const std::vector<uint8_t> bytes = readFileBytes(options.input, kLargestMapFile);
  std::optional<IlbmPicture> picture;
  try {
    // An empty result means the file is no ILBM picture at all, which checkLoadable judges; a
    // damaged one ends the command here.
    picture = inspectIlbm(bytes);
  } catch (const DamagedPicture& damage) {
    throw CommandError(options.input, std::string("damaged ILBM picture: ") + damage.what());
  }
  std::optional<PenColours> given;
  if (!options.palette.empty()) given = readPaletteFile(options.palette);
  const uint32_t model = options.model == "rgb15" ? XELK_RGB15 : XELK_CLUT8;
  const uint32_t texelBytes = model == XELK_RGB15 ? 2 : 1;
  checkLoadable(options, picture, bytes.size(), texelBytes, given.has_value());

  std::unique_ptr<ModuleHost> engine = startEngine();
  // Set before the map is loaded: no tag below carries the model, while the checks above and the
  // reading of the texels further down depend on it.
  XELK_CALL(*engine, XELK_SetRenderColorModel, model);
  // Declared after the engine and so destroyed before it, as its destructor still calls into the
  // engine.
  EngineRecords made{*engine};
  Scene scene{};
  std::vector<uint32_t> table;
  if (given) {
    // True-colour pictures are fitted to the scene's palette, exactly through the hash table.
    table = hostColourTable(*given);
    XELK_CALL(*engine, XELK_InitFFBPpower2);
    const TagItem paletteTags[] = {{XELKT_PaletteColors, toWord(table.data())},
                                   {XELKT_PaletteHash, 1},
                                   {TAG_DONE, 0}};
    // Stored in made in the same statement, so that the palette is freed if a later step throws.
    scene.Palette = made.palette = XELK_CALL(*engine, XELK_AllocPaletteA, paletteTags);
    if (scene.Palette == nullptr) throw CommandError(options.palette, "the engine cannot make the palette");
  }

  // The bytes go in from engine memory; a block the engine takes as raw texels becomes the
  // map's own (XELKT_MapRaw says so), any other stays ours to free.
  static_assert(kLargestMapFile <= UINT32_MAX, "the engine's heap takes 32-bit sizes");
  // Never smaller than a raw block, because the engine may fall back to taking the bytes as raw
  // texels: a 5000-byte ILBM picture in clut8 still gets 65536 bytes, so that such a reading stays
  // inside the block.
  const size_t blockSize = std::max(bytes.size(), size_t(kRawSide) * kRawSide * texelBytes);
  auto* block = made.block = static_cast<uint8_t*>(XELK_CALL(*engine, XELK_malloc, blockSize));
  if (block == nullptr) throw CommandError(options.input, "the engine's heap cannot hold it");
  std::memcpy(block, bytes.data(), bytes.size());
  // Starts as a failure, so that a call which returns without setting it is not taken for a
  // success.
  int32_t error = -1;
  uint32_t reason = MRNone;
  const TagItem mapTags[] = {{XELKT_MapMemory, toWord(block)},
                             {XELKT_MapScene, toWord(given ? &scene : nullptr)},
                             {XELKT_MapBump, options.bump},
                             {XELKT_MapAlpha, options.alpha},
                             {XELKT_MapMip, options.mip},
                             {XELKT_MapError, toWord(&error)},
                             {XELKT_MapRaw, toWord(&made.raw)},
                             {XELKT_MapReason, toWord(&reason)},
                             {TAG_DONE, 0}};
  // Handed to made before the result is checked, since a map that came back with an error must be
  // freed too.
  Map* map = made.map = XELK_CALL(*engine, XELK_LoadMapA, mapTags);
  // A picture the engine's reader refused comes back as a raw map, with the reason.
  if (map == nullptr || error != 0 || (picture && made.raw == 1)) {
    throw CommandError(options.input, std::string(picture ? "the engine refused the picture: "
                                                          : "the engine cannot load the map: ") +
                                          mapReasonText(reason));
  }

  if (options.info) {
    printInfo(picture, *map);
  } else if (model == XELK_RGB15) {
    writeRgbPng(options.output, map->Width, map->Height, rgbOfTexels(*map).data());
  } else {
    // The pens' colours come from --palette first, then from the picture's own CMAP, and from a
    // grey ramp when there is neither, as for a raw block. A true-colour picture gets this far in
    // clut8 only with a palette given.
    const PenColours colours = given               ? *given
                               : picture && !picture->colours.empty() ? penColours(picture->colours)
                                                                      : greyRamp();
    writeIndexedPng(options.output, map->Width, map->Height,
                    static_cast<const uint8_t*>(map->Pixels), colours);
  }
  return 0;
}

}  // namespace

void addMapCommand(CLI::App& app, CommandAction& action) {
  auto options = std::make_shared<MapOptions>();
  CLI::App* map = app.add_subcommand(
      "map", "load a texture map as the engine does and write its texels as PNG, or tell about it");
  map->add_option("FILE", options->input, "an ILBM picture, or with --raw a block of texels")->required();
  map->add_option("--model", options->model, "the colour model the texels are made in")
      ->check(CLI::IsMember({"clut8", "rgb15"}));
  map->add_option("--palette", options->palette,
                  "the pens' colours: a 256-pixel PPM picture or an ILBM picture's CMAP; true-colour "
                  "pictures are fitted to it in the clut8 model");
  map->add_option("-o,--output", options->output, "the PNG picture to write");
  map->add_flag("--info", options->info, "print the map's sizes, flags and planes instead");
  map->add_flag("--bump", options->bump, "build the bump plane");
  map->add_flag("--alpha", options->alpha, "build the alpha plane");
  map->add_flag("--mip", options->mip, "build mip levels");
  map->add_flag("--raw", options->raw,
                "take a file that is not an ILBM picture as a raw 256x256 block of texels");
  // Runs once parsing has filled the options, and only stores the work; the options live on in the
  // copied shared pointer.
  map->callback([options, &action] {
    // The output cannot simply be marked as required, since --info does without it; the same
    // parser error is raised by hand instead.
    if (!options->info && options->output.empty()) throw CLI::RequiredError("-o,--output");
    action = {options->input, [options] { return showMap(*options); }};
  });
}

}  // namespace xelk::tools
