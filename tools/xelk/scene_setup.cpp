/*
 * Prepares the engine for drawing a scene and undoes it through destructors. SceneForDrawing
 * chains the steps as members: it picks the pens' colours and makes the palette, sets the colour
 * model, builds the frame tables and then loads the scene. EngineView separately holds the view
 * that is drawn into. A failure partway throws, and the members already built are freed.
 */
#include "tools/xelk/scene_setup.h"

#include <optional>

#include "toolkit/command_error.h"
#include "toolkit/engine_module.h"
#include "toolkit/palette_file.h"
#include "toolkit/palette_fitting.h"
#include "toolkit/scene_colours.h"
#include "toolkit/scene_file.h"
#include "xelk/module_files.h"
#include "xelk/color_model.h"
#include "xelk/glow.h"
#include "xelk/lut.h"
#include "xelk/palette.h"
#include "xelk/render.h"
#include "xelk/typed_call.h"
#include "xelk/xview.h"

namespace xelk::tools {

namespace {

// Fitting never returns the last three pens of a 256-colour palette.
constexpr uint32_t kFittedPens = 253;
constexpr int32_t kShineOffset = 128;

}  // namespace

FrameTables::FrameTables(ModuleHost& engine, Palette* palette) : engine_(engine) {
  // Each flag records whether its table was made, so release() frees just those. Without a palette
  // the shine table is skipped, which does not count as a failure.
  arcSine_ = XELK_CALL(engine, XELK_PrecalcArcSineTable) == 1;
  shine_ =
      palette != nullptr && XELK_CALL(engine, XELK_PrecalcShineLUT, palette, kShineOffset) == 1;
  glow_ = XELK_CALL(engine, XELK_InitGlow) == 1;
  if (!arcSine_ || (palette != nullptr && !shine_) || !glow_) {
    // The destructor does not run for an object whose constructor throws, so the tables already
    // made are freed here.
    release();
    throw CommandError(modulePath(XELK_ENGINE_MODULE_FILE),
                       "the engine cannot make its environment, shine and glow tables");
  }
}

FrameTables::~FrameTables() { release(); }

void FrameTables::release() {
  if (glow_) XELK_CALL(engine_, XELK_DeInitGlow);
  if (shine_) XELK_CALL(engine_, XELK_FreeShineLUT);
  if (arcSine_) XELK_CALL(engine_, XELK_FreeArcSineTable);
  // Cleared so that a repeated call frees nothing twice.
  glow_ = shine_ = arcSine_ = false;
}

PaletteHolder::~PaletteHolder() { XELK_CALL(engine, XELK_FreePalette, palette); }

EngineView::EngineView(ModuleHost& engine, uint32_t width, uint32_t height) : engine_(engine) {
  const TagItem viewTags[] = {{XELKT_XViewWidth, width},
                              {XELKT_XViewHeight, height},
                              {TAG_DONE, 0}};
  view_ = XELK_CALL(engine, XELK_AllocXViewA, viewTags);
  if (view_ == nullptr)
    throw CommandError(
        modulePath(XELK_ENGINE_MODULE_FILE),
        "the engine cannot make a view of " + std::to_string(width) + "x" + std::to_string(height));
}

EngineView::~EngineView() { XELK_CALL(engine_, XELK_FreeXView, view_); }

PenColours penColoursFor(ModuleHost& engine, const std::string& scenePath,
                         const std::string& palettePath, const std::vector<uint8_t>& bytes) {
  if (!palettePath.empty()) return readPaletteFile(palettePath);
  if (std::optional<PenColours> own = scenePalette(bytes)) return *own;
  XELK_CALL(engine, XELK_SetRenderColorModel, XELK_RGB15);
  // This copy of the scene serves only to gather colours and is freed on return; the caller loads
  // the scene again with the finished palette.
  const LoadedScene colours(engine, scenePath, bytes, nullptr, false,
                            picturesBeside(engine, scenePath, bytes));
  return fitPalette(sceneColours(*colours.scene()), kFittedPens);
}

Palette* SceneForDrawing::paletteFor(ModuleHost& engine, const std::string& scenePath,
                                     const std::string& palettePath,
                                     const std::vector<uint8_t>& bytes, bool clut8,
                                     PenColours& colours) {
  if (!clut8) return nullptr;
  // Writes the caller's colours_ through the reference, so the pens stay available for the PNG or
  // video after the palette is made.
  colours = penColoursFor(engine, scenePath, palettePath, bytes);
  return enginePalette(engine, colours, palettePath.empty() ? scenePath : palettePath);
}

SceneForDrawing::ModelSet::ModelSet(ModuleHost& engine, bool clut8) {
  XELK_CALL(engine, XELK_SetRenderColorModel, clut8 ? XELK_CLUT8 : XELK_RGB15);
}

// Members are initialised in the order of their declaration, not of this list. colours_ has to
// stay declared before palette_: paletteFor() fills it while palette_ is being built, and a later
// initialisation would reset it to zeros.
SceneForDrawing::SceneForDrawing(ModuleHost& engine, const std::string& scenePath,
                                 const std::string& palettePath,
                                 const std::vector<uint8_t>& bytes, bool clut8)
    : palette_{engine, paletteFor(engine, scenePath, palettePath, bytes, clut8, colours_)},
      model_(engine, clut8),
      tables_(engine, palette_.palette),
      loaded_(engine, scenePath, bytes, palette_.palette, false,
              picturesBeside(engine, scenePath, bytes)) {}

}  // namespace xelk::tools
