// What a command needs around a scene before it renders: the pens' colours, the engine's
// palette held for the command's length, and the module-wide tables a frame may use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/png_file.h"
#include "toolkit/scene_file.h"
#include "xelk/module_host.h"

struct Palette;
struct XView;

namespace xelk::tools {

// The module-wide tables a frame may need, built for the render and freed after it.
class FrameTables {
 public:
  FrameTables(ModuleHost& engine, Palette* palette);
  ~FrameTables();
  FrameTables(const FrameTables&) = delete;
  FrameTables& operator=(const FrameTables&) = delete;

 private:
  void release();
  ModuleHost& engine_;
  bool arcSine_ = false, shine_ = false, glow_ = false;
};

struct PaletteHolder {
  ModuleHost& engine;
  Palette* palette = nullptr;
  ~PaletteHolder();
};

// A view of the engine's of the given size, freed with it; throws CommandError when the engine
// cannot make it.
class EngineView {
 public:
  EngineView(ModuleHost& engine, uint32_t width, uint32_t height);
  ~EngineView();
  EngineView(const EngineView&) = delete;
  EngineView& operator=(const EngineView&) = delete;
  XView* view() const { return view_; }

 private:
  ModuleHost& engine_;
  XView* view_;
};

// The pens' colours: the palette file when one is named, else the scene file's own, else fitted
// to the colours of the scene loaded with its maps as RGB15 texels (which leaves the engine in
// the RGB15 model).
PenColours penColoursFor(ModuleHost& engine, const std::string& scenePath,
                         const std::string& palettePath, const std::vector<uint8_t>& bytes);

// A scene file loaded for drawing in a colour model: in CLUT8 its pens' colours and the
// engine's palette (penColoursFor), the model set, the frame tables made, the scene loaded with
// the maps found beside it; everything freed with it, in the reverse order.
class SceneForDrawing {
 public:
  SceneForDrawing(ModuleHost& engine, const std::string& scenePath, const std::string& palettePath,
                  const std::vector<uint8_t>& bytes, bool clut8);

  Scene* scene() const { return loaded_.scene(); }
  const PenColours& colours() const { return colours_; }

 private:
  static Palette* paletteFor(ModuleHost& engine, const std::string& scenePath,
                             const std::string& palettePath, const std::vector<uint8_t>& bytes,
                             bool clut8, PenColours& colours);

  // Sets the engine's colour model: after the palette (whose fitting may change it), before the
  // tables and the load (maps are made in the model in force).
  struct ModelSet {
    ModelSet(ModuleHost& engine, bool clut8);
  };

  PenColours colours_{};
  PaletteHolder palette_;
  ModelSet model_;
  FrameTables tables_;
  LoadedScene loaded_;
};

}  // namespace xelk::tools
