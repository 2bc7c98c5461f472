// The floor and sky background: each pixel's ray from the camera cut with the horizontal plane
// H above or below it, the cut point picking a texel of the 256 × 256 floor or sky map, one
// world unit a texel, repeating. Three plane quantities U, V, W are linear across the screen;
// U / W and V / W are the cut point, the sign of W the side. The divisions are made at the ends
// of spans of 2^n pixels and the texel position stepped linearly between.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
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

constexpr uint32_t kMaxDetail = 16;  // spans of up to 65,536 pixels: longer than any row

// a / b truncated toward zero, b not 0; the one quotient that does not fit wraps.
int32_t divide(int32_t a, int32_t b) {
  if (a == std::numeric_limits<int32_t>::min() && b == -1) return a;
  return a / b;
}

int32_t shiftUp(int32_t a, uint32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(a) << n); }

struct Vec3 {
  float x, y, z;
};

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// U, V and W of a screen point, times 65536, truncated.
struct PlanePoint {
  int32_t u, v, w;
};

struct PlaneQuantities {
  Vec3 forU, forV, forW;  // the camera matrix's cofactor vectors r1 × r2, r0 × r1, r2 × r0
  float height, focal;

  PlanePoint at(float x, float y) const {
    const Vec3 d{x, y, focal};
    return {truncToInt32(-height * dot(forU, d) / focal * 65536.0f),
            truncToInt32(-height * dot(forV, d) / focal * 65536.0f),
            truncToInt32(dot(forW, d) / focal * 65536.0f)};
  }
};

// What a pixel shows by its side counter t (negative on P's side) and the drawing mode: 1 P or
// the pen, 2 the pen or Q, 0 and 3 P or Q.
template <class Pixel>
struct Sides {
  const Pixel* p;
  const Pixel* q;
  Pixel pen;
  uint32_t mode;

  Pixel pick(int32_t t, uint32_t texel) const {
    if (t < 0) return mode == 2 ? pen : p[texel];
    return mode == 1 ? pen : q[texel];
  }
};

template <class Pixel>
void drawPlanes(const PlaneQuantities& plane, Sides<Pixel> sides, uint32_t n, const XView& view) {
  const auto w = static_cast<int32_t>(view.Width);
  const auto h = static_cast<int32_t>(view.Height);
  const int32_t cx = w >> 1, cy = h >> 1;
  const PlanePoint p0 = plane.at(static_cast<float>(-cx), static_cast<float>(-cy));
  const PlanePoint p1 = plane.at(static_cast<float>(w - cx - 1), static_cast<float>(-cy));
  const PlanePoint p2 = plane.at(static_cast<float>(-cx), static_cast<float>(h - cy - 1));
  const int32_t sU = shiftUp(shiftUp(divide(wrapSub(p1.u, p0.u), w), n), 8);
  const int32_t sV = shiftUp(shiftUp(divide(wrapSub(p1.v, p0.v), w), n), 8);
  const int32_t sW = shiftUp(divide(wrapSub(p1.w, p0.w), w), n);
  const int32_t rU = shiftUp(divide(wrapSub(p2.u, p0.u), h), 8);
  const int32_t rV = shiftUp(divide(wrapSub(p2.v, p0.v), h), 8);
  const int32_t rW = divide(wrapSub(p2.w, p0.w), h);
  if (sW <= 0) {
    std::swap(sides.p, sides.q);
    sides.mode ^= 3;
  }
  const int32_t spanPixels = int32_t{1} << n;
  auto* const buffer = static_cast<Pixel*>(drawingBuffer(view));
  // Each row's quantities are the last row's plus rU, rV and rW: row y's are y steps of each
  // past the top row's, wrapping.
  inRowBands(h, [&](int32_t first, int32_t end) {
    int32_t rowU = wrapAdd(shiftUp(p0.u, 8), wrapMul(first, rU));
    int32_t rowV = wrapAdd(shiftUp(p0.v, 8), wrapMul(first, rV));
    int32_t rowW = wrapAdd(p0.w, wrapMul(first, rW));
    Pixel* pixel = buffer + static_cast<size_t>(w) * static_cast<uint32_t>(first);
    for (int32_t y = first; y < end; ++y) {
      int32_t u = rowU, v = rowV, wq = rowW;
      int32_t t = sW != 0 ? divide(shiftUp(wq, n), sW) : (wq > 0 ? -w : 0);
      int32_t p = wq != 0 ? divide(u, wq) : 0x10000;
      int32_t q = wq != 0 ? divide(v, wq) : 0x10000;
      for (int32_t x = 0; x < w; x += spanPixels) {
        u = wrapAdd(u, sU);
        v = wrapAdd(v, sV);
        wq = wrapAdd(wq, sW);
        const int32_t dp = wq != 0 ? wrapSub(divide(u, wq), p) >> n : 0;
        const int32_t dq = wq != 0 ? wrapSub(divide(v, wq), q) >> n : 0;
        for (int32_t i = std::min(spanPixels, w - x); i > 0; --i) {
          const auto texel = static_cast<uint32_t>((p & 0xFF00) + ((q >> 8) & 0xFF));
          *pixel++ = sides.pick(t, texel);
          p = wrapAdd(p, dp);
          q = wrapAdd(q, dq);
          t = wrapAdd(t, 1);
        }
      }
      rowU = wrapAdd(rowU, rU);
      rowV = wrapAdd(rowV, rV);
      rowW = wrapAdd(rowW, rW);
    }
  });
}

bool is256(const Map* map) {
  return texelsOfModel(map) && map->Width == 256 && map->Height == 256;
}

// The pen of the side a floor-only or sky-only background leaves out.
template <class Pixel>
Pixel backgroundPen(const Scene& scene) {
  if constexpr (sizeof(Pixel) == 1) {
    return static_cast<Pixel>(scene.BackPen);
  } else {
    const uint32_t c = scene.BackColor;
    return static_cast<Pixel>(((c >> 19) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 | ((c >> 3) & 0x1F));
  }
}

}  // namespace

bool XELK_RenderFloorSkyBackground(Scene* scene, XView* view) {
  if (scene == nullptr || view == nullptr || scene->Camera == nullptr) return false;
  const uint32_t type = (scene->Flags & SceneBackgroundMask) >> 8;
  const bool floor = type == 2 || type == 4, sky = type == 3 || type == 4;
  if (!floor && !sky) return false;
  if ((floor && !is256(scene->FloorMap)) || (sky && !is256(scene->SkyMap))) return false;
  if (drawingBuffer(*view) == nullptr || view->Width == 0 || view->Height == 0) return false;
  const float(*m)[4] = scene->Camera->Matrix;
  const Vec3 r0{m[0][0], m[0][1], m[0][2]}, r1{m[1][0], m[1][1], m[1][2]}, r2{m[2][0], m[2][1], m[2][2]};
  const auto cx = static_cast<float>(static_cast<int32_t>(view->Width) >> 1);
  const auto halfAngle = static_cast<float>(std::tan(XELK_FieldOfView * std::numbers::pi / 360.0));
  const PlaneQuantities plane{cross(r1, r2), cross(r0, r1), cross(r2, r0),
                              static_cast<float>(scene->BackValue), cx / halfAngle};
  const uint32_t n = std::min(scene->BackDetail, kMaxDetail);
  const uint32_t mode = type == 3 ? 1 : type == 2 ? 2 : 0;
  return withModelPixel([&]<class Pixel>() {
    const auto* skyTexels = sky ? static_cast<const Pixel*>(scene->SkyMap->Pixels) : nullptr;
    const auto* floorTexels = floor ? static_cast<const Pixel*>(scene->FloorMap->Pixels) : nullptr;
    drawPlanes<Pixel>(plane, {skyTexels, floorTexels, backgroundPen<Pixel>(*scene), mode}, n, *view);
  });
}
