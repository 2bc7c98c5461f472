// The built-in demo scene: objects of every kind of surface the 8-bit colour model draws (flat,
// Gouraud, affine and perspective textures, environment, shine, bump, transparent, all under
// depth fog), two lights and a camera that orbits them, built by the host through the engine's
// own operations and records the host makes with the engine's heap. Its textures are painted
// here, written as ILBM pictures and loaded by the engine from memory; its palette is fitted to
// the scene's colours. In the 15-bit model the same objects are drawn with bilinear and
// mip-mapped textures and per-pixel fog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "toolkit/png_file.h"
#include "xelk/color_model.h"
#include "xelk/module_host.h"

namespace xelk::tools {

class DemoScene {
 public:
  // Builds the scene and a width × height view in the colour model (XELK_CLUT8 or XELK_RGB15);
  // throws CommandError when the engine cannot make a part of it.
  DemoScene(ModuleHost& engine, uint32_t width, uint32_t height, uint32_t model = XELK_CLUT8);
  ~DemoScene();
  DemoScene(const DemoScene&) = delete;
  DemoScene& operator=(const DemoScene&) = delete;

  // Puts the camera at step `frame` of an orbit of `frames` steps around the scene.
  void placeCamera(uint32_t frame, uint32_t frames);

  // Draws one frame: the scene transform and the clear as calls, the render as an asynchronous
  // call during which `waiting` runs every `pollMilliseconds`.
  void render(const std::function<void()>& waiting = {}, uint32_t pollMilliseconds = 100);

  uint32_t width() const;
  uint32_t height() const;
  const uint8_t* pens() const;        // the view's pixels, CLUT8
  const uint16_t* pixels16() const;  // the view's pixels, RGB15
  const PenColours& colours() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace xelk::tools
