// The demo's whole frame with every after-pass: transform, clear and render (each a call into
// the engine's task) over the camera's orbit, at 640 × 480 and 1920 × 1080 in both colour
// models; then the same frames with the after-pass work switched off (no shadows, the orb drawn
// as a plain flat object, the flare's light without its effect), all of it and each part on its
// own. A share is the part of the full frame's time that goes away. Prints median milliseconds
// per frame.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/frame_timing.h"
#include "toolkit/demo_scene.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/module_files.h"
#include "xelk/module_host.h"
#include "xelk/scene.h"

namespace {

constexpr uint32_t kOrbitFrames = 64;

struct Size {
  uint32_t width, height;
};
constexpr Size kSizes[] = {{640, 480}, {1920, 1080}};

// What makes the after-passes work in the demo, taken out and put back.
class AfterPassWork {
 public:
  explicit AfterPassWork(Scene& scene) : scene_(scene) {
    for (Entity* e = scene.Entities; e != nullptr; e = e->Next) {
      if (e->Kind == XELK_KindLight && static_cast<LightEntity*>(e)->LightEffect != nullptr) {
        flared_.push_back(static_cast<LightEntity*>(e));
        effects_.push_back(flared_.back()->LightEffect);
      } else if ((e->Kind == XELK_KindObject || e->Kind == XELK_KindMorph) &&
                 (static_cast<ObjectEntity*>(e)->SurfaceFlags & SFGlow)) {
        glowing_.push_back(static_cast<ObjectEntity*>(e));
      }
    }
  }

  void set(uint32_t parts) {
    const bool shadows = parts & kShadows, flare = parts & kFlare, glow = parts & kGlow;
    scene_.Flags = shadows ? scene_.Flags | SceneShadows : scene_.Flags & ~uint32_t{SceneShadows};
    for (size_t i = 0; i < flared_.size(); ++i)
      flared_[i]->LightEffect = flare ? effects_[i] : nullptr;
    for (ObjectEntity* o : glowing_)
      o->SurfaceFlags = glow ? o->SurfaceFlags | SFGlow : o->SurfaceFlags & ~uint32_t{SFGlow};
  }

  static constexpr uint32_t kShadows = 1, kFlare = 2, kGlow = 4, kAll = 7;

 private:
  Scene& scene_;
  std::vector<LightEntity*> flared_;
  std::vector<LightEffect*> effects_;
  std::vector<ObjectEntity*> glowing_;
};

}  // namespace

int main() {
  xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
  // The parts left on, and what the row calls the parts switched off.
  const struct {
    uint32_t on;
    const char* without;
  } variants[] = {{0, "all after-pass work"},
                  {AfterPassWork::kAll & ~AfterPassWork::kShadows, "shadows"},
                  {AfterPassWork::kAll & ~AfterPassWork::kGlow, "glow"},
                  {AfterPassWork::kAll & ~AfterPassWork::kFlare, "light effect"}};
  std::printf("%-6s %-10s %9s  %-20s %9s %7s\n", "model", "size", "full ms", "without", "ms",
              "share");
  for (uint32_t model : {uint32_t{XELK_CLUT8}, uint32_t{XELK_RGB15}}) {
    for (const Size& size : kSizes) {
      xelk::tools::DemoScene demo(engine, size.width, size.height, kOrbitFrames, model);
      AfterPassWork work(*demo.scene());
      uint32_t frame = 0;
      const auto timed = [&](uint32_t parts) {
        work.set(parts);
        return framebench::medianFrameMs(
            [&] {
              demo.setFrame(frame++ % kOrbitFrames);
              demo.render({}, 1);
            },
            {3, 15, 63, 4.0});
      };
      const double full = timed(AfterPassWork::kAll);
      char shape[16];
      std::snprintf(shape, sizeof shape, "%ux%u", size.width, size.height);
      for (const auto& v : variants) {
        const double without = timed(v.on);
        std::printf("%-6s %-10s %9.3f  %-20s %9.3f %6.1f%%\n",
                    model == XELK_CLUT8 ? "CLUT8" : "RGB15", shape, full, v.without, without,
                    100.0 * (full - without) / full);
      }
      work.set(AfterPassWork::kAll);
    }
  }
  return 0;
}
