// A minimal host of the engine: it loads a scene file, renders its first frame in the 8-bit
// palette model with the palette the file carries, and writes the picture as a PNG.
//
//   render_scene SCENE OUTPUT.png [WIDTH HEIGHT]
//
// The maps the scene names are read from files of those names (run it in the scene's folder).
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "xelk/color_model.h"
#include "xelk/entity_tracks.h"
#include "xelk/glow.h"
#include "xelk/lights.h"
#include "xelk/lut.h"
#include "xelk/module_host.h"
#include "xelk/palette.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/scene_file.h"
#include "xelk/scene_ops.h"
#include "xelk/scene_transform.h"
#include "xelk/typed_call.h"
#include "xelk/xview.h"

namespace {

uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }

uint32_t bigEndian(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// guide: begin host-colour-table
// The scene file's palette, its CMAP chunk of red, green, blue bytes, as a host colour table:
// the colour count and first pen, three words per colour (the 8-bit gun in the top byte),
// then a zero word.
std::vector<uint32_t> sceneColourTable(const std::vector<uint8_t>& file) {
  for (size_t at = 12; at + 8 <= file.size(); at += 8 + ((bigEndian(&file[at + 4]) + 1) & ~1u)) {
    const uint32_t size = bigEndian(&file[at + 4]);
    if (bigEndian(&file[at]) != 0x434D4150 || at + 8 + size > file.size()) continue;  // "CMAP"
    std::vector<uint32_t> table{(size / 3) << 16};
    for (uint32_t i = 0; i < size / 3 * 3; ++i) table.push_back(uint32_t(file[at + 8 + i]) << 24);
    table.push_back(0);
    return table;
  }
  throw std::runtime_error("the scene file carries no palette");
}
// guide: end host-colour-table

// The view's pens through the palette's colours, as RGB rows.
void writePng(const char* path, const XView& view, const std::vector<uint32_t>& colours) {
  const auto* pens = static_cast<const uint8_t*>(view.Chunky);
  std::vector<uint8_t> rgb;
  for (size_t i = 0; i < size_t(view.Width) * view.Height; ++i) {
    for (int gun = 0; gun < 3; ++gun) rgb.push_back(uint8_t(colours[1 + 3 * pens[i] + gun] >> 24));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = view.Width;
  image.height = view.Height;
  image.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) == 0) {
    throw std::runtime_error(std::string(path) + ": " + image.message);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: render_scene SCENE OUTPUT.png [WIDTH HEIGHT]\n");
    return 2;
  }
  const uint32_t width = argc == 5 ? uint32_t(std::atoi(argv[3])) : 640;
  const uint32_t height = argc == 5 ? uint32_t(std::atoi(argv[4])) : 480;
  try {
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint32_t> colours = sceneColourTable(file);
    colours.resize(1 + 3 * 256 + 1);  // pens the palette lacks read as black

    xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));

    // guide: begin load-scene
    // The colour model comes first: maps are loaded and views made in the current one. The
    // palette copies the host's colour table; the module-wide tables are built once.
    XELK_CALL(engine, XELK_SetRenderColorModel, XELK_CLUT8);
    XELK_CALL(engine, XELK_InitFFBPpower2);
    const TagItem paletteTags[] = {{XELKT_PaletteColors, word(colours.data())},
                                   {XELKT_PaletteHash, 1},
                                   {TAG_DONE, 0}};
    Palette* palette = XELK_CALL(engine, XELK_AllocPaletteA, paletteTags);
    if (palette == nullptr || XELK_CALL(engine, XELK_PrecalcArcSineTable) != 1 ||
        XELK_CALL(engine, XELK_PrecalcShineLUT, palette, 128) != 1 || XELK_CALL(engine, XELK_InitGlow) != 1) {
      throw std::runtime_error("the engine cannot make its palette and tables");
    }
    SceneFileFault fault{};  // where and why a load failed
    const TagItem loadTags[] = {{XELKT_LoadFileName, word(argv[1])},
                                {XELKT_LoadPalette, word(palette)},
                                {XELKT_LoadFault, word(&fault)},
                                {TAG_DONE, 0}};
    Scene* scene = XELK_CALL(engine, XELK_LoadSceneA, loadTags);
    if (scene == nullptr) {
      throw std::runtime_error(std::string(argv[1]) + ": " + sceneFileReasonText(fault.Reason));
    }
    // guide: end load-scene

    // guide: begin render-frame
    const TagItem viewTags[] = {{XELKT_XViewWidth, width}, {XELKT_XViewHeight, height}, {TAG_DONE, 0}};
    XView* view = XELK_CALL(engine, XELK_AllocXViewA, viewTags);
    if (view != nullptr) {
      XELK_CALL(engine, XELK_SetSceneFrame, scene, 0);
      XELK_CALL(engine, XELK_TransformScene, scene, scene->Camera, view);
      XELK_CALL(engine, XELK_ClearXView, scene, view);
      XELK_CALL(engine, XELK_RenderScene, scene, scene->Camera, view);
      writePng(argv[2], *view, colours);
    }
    // The view is the host's; the scene owns its entities, maps and colour tables, but neither
    // the Gouraud shade table nor the palette.
    XELK_CALL(engine, XELK_FreeXView, view);
    XELK_CALL(engine, XELK_FreeGouraudShadeLUT, scene);
    XELK_CALL(engine, XELK_FreeScene, scene);
    XELK_CALL(engine, XELK_DeInitGlow);
    XELK_CALL(engine, XELK_FreeShineLUT);
    XELK_CALL(engine, XELK_FreeArcSineTable);
    XELK_CALL(engine, XELK_FreePalette, palette);
    // guide: end render-frame
    if (view == nullptr) throw std::runtime_error("the engine cannot make the view");
    std::printf("%s\n", argv[2]);
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "render_scene: %s\n", failure.what());
    return 1;
  }
}
