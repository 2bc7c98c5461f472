/*
 * Gathers weighted colour samples from a scene so that a palette can be fitted to them. It walks
 * the entity list, taking texels from mapped objects and flat or shaded colours from the others,
 * then adds the background. With fog on, part of those samples is added again, mixed towards the
 * fog colour. Weights set the balance: a texel counts 1, while plain colours count in the
 * hundreds.
 */
#include "toolkit/scene_colours.h"

#include <algorithm>
#include <set>

#include "xelk/entity.h"
#include "xelk/fog.h"
#include "xelk/map.h"
#include "xelk/scene.h"

namespace xelk::tools {

namespace {

constexpr int kShadeSteps = 32;
constexpr uint32_t kTexelStep = 7;

uint32_t widened(uint16_t texel) {
  uint32_t out = 0;
  for (int shift : {10, 5, 0}) {
    const uint32_t channel = texel >> shift & 31;
    out = out << 8 | (channel << 3 | channel >> 2);
  }
  return out;
}

}  // namespace

// The product is cut down to a whole number, not rounded: 128 × 0.3 = 38.4 gives 38. A negative k
// is not clamped.
uint32_t scaledColour(uint32_t rgb, float k) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0})
    out = out << 8 | uint32_t(std::min(255.0f, float(rgb >> shift & 0xFF) * k));
  return out;
}

uint32_t mixedColour(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const float ga = float(a >> shift & 0xFF), gb = float(b >> shift & 0xFF);
    out = out << 8 | uint32_t(ga + (gb - ga) * t + 0.5f);
  }
  return out;
}

std::vector<WeightedColour> sceneColours(const Scene& scene) {
  std::vector<WeightedColour> base;
  // A map shared by several objects is sampled once, with the shading of its first use.
  std::set<const Map*> sampled;
  const auto sample = [&](const Map* map, bool shaded) {
    if (map == nullptr || map->Pixels == nullptr || map->PixelSize != 2 ||
        !sampled.insert(map).second)
      return;
    const auto* texels = static_cast<const uint16_t*>(map->Pixels);
    // Every seventh texel in storage order; in a map 64 wide the sampled column shifts from row to
    // row, since 64 leaves 1 over 7.
    for (size_t i = 0; i < size_t{map->Width} * map->Height; i += kTexelStep) {
      for (float k : shaded ? std::vector<float>{0.3f, 0.6f, 1.0f} : std::vector<float>{1.0f}) {
        base.push_back({scaledColour(widened(texels[i]), k), 1});
      }
    }
  };
  for (const Entity* e = scene.Entities; e != nullptr; e = e->Next) {
    if (e->Kind != XELK_KindObject && e->Kind != XELK_KindMorph) continue;
    const auto& object = static_cast<const ObjectEntity&>(*e);
    const bool shaded = (object.SurfaceFlags & SFGur) != 0;
    if (object.SurfaceFlags & SFTxt) sample(object.TxtMap, shaded);
    if (object.SurfaceFlags & SFEnv) sample(object.EnvMap, false);
    if ((object.SurfaceFlags & (SFTxt | SFEnv)) == 0) {
      const uint32_t colour = object.Color & 0xFFFFFF;
      if (shaded) {
        // Brightness runs from 1/32 to full and leaves out black; the 32 shades together weigh
        // 9600.
        for (int step = 1; step <= kShadeSteps; ++step)
          base.push_back({scaledColour(colour, float(step) / kShadeSteps), 300});
      } else {
        base.push_back({colour, 400});
      }
    }
  }
  base.push_back({scene.BackColor & 0xFFFFFF, 200});
  std::vector<WeightedColour> all = base;
  if ((scene.Flags & SceneFogModeMask) != 0) {
    for (float fog : {0.25f, 0.5f, 0.75f}) {
      // Reads from base while all grows, so mixed colours are not mixed again; one base sample in
      // three is taken for each fog strength.
      for (size_t i = 0; i < base.size(); i += 3)
        all.push_back({mixedColour(base[i].rgb, scene.FogColor, fog), 1});
    }
    all.push_back({scene.FogColor & 0xFFFFFF, 1000});
  }
  return all;
}

}  // namespace xelk::tools
