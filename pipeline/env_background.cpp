// The environment background: the background map as a band round the viewer, N copies a turn.
// Heading scrolls it across, pitch up and down, bank turns it, and the field of view zooms it;
// each pixel is one step of two 16.16 map coordinates.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

#include "numeric/fixed_point.h"
#include "pipeline/background_target.h"
#include "pipeline/row_bands.h"
#include "scene/render_state.h"
#include "xelk/background.h"
#include "xelk/entity.h"
#include "xelk/map.h"
#include "xelk/scene.h"
#include "xelk/xview.h"

namespace {

// The low 16 bits of trunc(value), the fraction of the map it names, whatever its size.
int32_t lowWord(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(std::fmod(std::trunc(value), 65536.0)) & 0xFFFF);
}

template <class Pixel>
void drawBand(const Map& map, const CameraEntity& camera, float copies, const XView& view) {
  const double perDegree = static_cast<double>(copies) / 360.0;
  const int32_t uOff = lowWord(-static_cast<double>(camera.Rotation[0]) * perDegree * 65536.0);
  const int32_t vOff = lowWord(-static_cast<double>(camera.Rotation[1]) * perDegree * 65536.0);
  const double theta = -static_cast<double>(camera.Rotation[2]) * std::numbers::pi / 180.0;
  const auto s = static_cast<float>(std::sin(theta));
  const auto k = static_cast<float>(std::cos(theta));
  const float scale =
      (XELK_FieldOfView * copies * 65536.0f / 360.0f) / static_cast<float>(view.Width);
  const int32_t du = truncToInt32(k * scale);
  const int32_t dv = truncToInt32(-s * scale);
  const auto halfW = static_cast<int32_t>(view.Width >> 1);
  const auto halfH = static_cast<int32_t>(view.Height >> 1);
  const int32_t topU = wrapSub(uOff, wrapSub(wrapMul(halfW, du), wrapMul(halfH, dv)));
  const int32_t topV = wrapSub(vOff, wrapAdd(wrapMul(halfW, dv), wrapMul(halfH, du)));
  // A coordinate's integer part in map units is its top bits: the column from u, the row from
  // v, then the row's offset in the map.
  const uint32_t colShift = 16 - map.WidthShift;
  const uint32_t rowShift = 16 - map.HeightShift;
  const auto* texels = static_cast<const Pixel*>(map.Pixels);
  auto* const buffer = static_cast<Pixel*>(drawingBuffer(view));
  // Each row starts dv across and du down from the last: row y at y steps of each, wrapping.
  inRowBands(static_cast<int32_t>(view.Height), [&](int32_t first, int32_t end) {
    int32_t rowU = wrapAdd(topU, wrapMul(first, dv));
    int32_t rowV = wrapAdd(topV, wrapMul(first, du));
    Pixel* pixel = buffer + size_t{view.Width} * static_cast<uint32_t>(first);
    for (int32_t y = first; y < end; ++y) {
      int32_t u = rowU, v = rowV;
      for (uint32_t x = 0; x < view.Width; ++x) {
        const uint32_t column = static_cast<uint32_t>(u >> colShift) & map.WidthMask;
        const uint32_t row = (static_cast<uint32_t>(v >> rowShift) & map.HeightMask)
                             << map.WidthShift;
        *pixel++ = texels[row + column];
        u = wrapAdd(u, du);
        v = wrapSub(v, dv);
      }
      rowU = wrapAdd(rowU, dv);
      rowV = wrapAdd(rowV, du);
    }
  });
}

}  // namespace

bool XELK_RenderEnvBackground(Scene* scene, XView* view) {
  if (scene == nullptr || view == nullptr || scene->Camera == nullptr) return false;
  const Map* map = scene->BackMap;
  // Shifts of 16 or less: the map's integer coordinates are the top bits of 16.16 words.
  if (!texelsOfModel(map) || (map->Flags & MFPowerOfTwo) == 0 || map->WidthShift > 16 ||
      map->HeightShift > 16 || drawingBuffer(*view) == nullptr) {
    return false;
  }
  const auto copies = static_cast<float>(scene->BackValue);
  return withModelPixel([&]<class Pixel>() { drawBand<Pixel>(*map, *scene->Camera, copies, *view); });
}
