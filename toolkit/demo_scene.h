// The built-in demo scene: objects of every kind of surface the 8-bit colour model draws (flat,
// Gouraud, affine and perspective textures, environment, shine, bump, transparent, all under
// depth fog), two lights and a camera whose motion keys orbit them. It is a scene file: the
// records are put together in the engine's heap and saved by the engine as an image, with the
// palette fitted to the scene's colours in a "CMAP" chunk of the host's; the scene drawn is that
// image loaded by the engine from memory, its textures (painted here, written as ILBM pictures)
// handed to the loader through its map hook. In the 15-bit model the same objects are drawn
// with bilinear and mip-mapped textures and per-pixel fog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/png_file.h"
#include "toolkit/scene_file.h"
#include "xelk/color_model.h"
#include "xelk/module_host.h"

struct Scene;
struct XView;

namespace xelk::tools {

// The demo's maps: the names its scene file gives them and their ILBM pictures.
std::vector<MapPicture> demoMaps();

// The demo's scene file for the colour model (XELK_CLUT8 or XELK_RGB15) with the camera's orbit
// as `orbitFrames` motion keys, frames 0 on, and its palette; throws CommandError when the
// engine cannot make or save a part of it.
std::vector<uint8_t> demoSceneImage(ModuleHost& engine, uint32_t orbitFrames,
                                    uint32_t model = XELK_CLUT8);

class DemoScene {
 public:
  // Loads the demo's image for the colour model, an orbit of `orbitFrames` frames, and makes a
  // width × height view in that model; throws CommandError when the engine cannot make a part.
  DemoScene(ModuleHost& engine, uint32_t width, uint32_t height, uint32_t orbitFrames = 1,
            uint32_t model = XELK_CLUT8);
  ~DemoScene();
  DemoScene(const DemoScene&) = delete;
  DemoScene& operator=(const DemoScene&) = delete;

  // Sets the scene to the frame: the camera at that step of its orbit.
  void setFrame(uint32_t frame);

  // Draws one frame: the scene transform and the clear as calls, the render as an asynchronous
  // call during which `waiting` runs every `pollMilliseconds`.
  void render(const std::function<void()>& waiting = {}, uint32_t pollMilliseconds = 100);

  uint32_t width() const;
  uint32_t height() const;
  const uint8_t* pens() const;       // the view's pixels, CLUT8
  const uint16_t* pixels16() const;  // the view's pixels, RGB15
  // The view itself, with its shadow buffers.
  XView* view() const;
  const PenColours& colours() const;
  // The scene as loaded in the engine's memory: for a host that looks at or changes it between
  // frames.
  Scene* scene() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace xelk::tools
