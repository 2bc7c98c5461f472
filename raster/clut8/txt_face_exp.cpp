// XELK_CLUT8TxtFace_exp: the plain textured member for textures of any power-of-two size. Unlike
// the rest of the family it keeps sub-pixel positions: float edges and texture gradients from
// the plane through the three corners, every edge prestepped to the first pixel row at or below
// its upper corner and every span to its first pixel. It is also the one member that checks its
// spans against the buffer.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "pipeline/float_to_int.h"
#include "raster/clut8/face_edges.h"
#include "raster/clut8/wrap32.h"
#include "scene/render_state.h"
#include "xelk/clut8_faces.h"
#include "xelk/entity.h"
#include "xelk/map.h"

namespace {

int32_t fixedFromFloat(float value) { return TruncToInt32(value * 65536.0f); }

// The first whole pixel at or after a 16.16 position.
int32_t ceilPixel(int32_t x) { return wrapAdd(x, 0xFFFF) >> 16; }

// Rows are indexed (row >> (16 - WidthShift)) & (HeightMask << WidthShift), columns
// (column >> 16) & WidthMask: the map's shift and masks must describe power-of-two sides, or the
// masks would reach past its texels.
bool hasPowerOfTwoSides(const Map* map) {
  if (map == nullptr || map->Pixels == nullptr || map->WidthShift > 16) return false;
  const uint32_t width = map->Width;
  const uint32_t height = map->Height;
  return width == (1u << map->WidthShift) && map->WidthMask == width - 1 && height != 0 &&
         (height & (height - 1)) == 0 && map->HeightMask == height - 1;
}

// The lines printed when a span is inverted or leaves the buffer, by the long edge's side.
struct SpanFaults {
  const char* inverted;
  const char* beforeLeft;
  const char* pastRight;
};
constexpr SpanFaults kLongLeft{"lr:xlri < 0\n", "lr:xli < 0\n",
                               "lr:(xli+xlri) >= XELK_ChunkyWidth\n"};
constexpr SpanFaults kLongRight{"rl:xlri < 0\n", "rl:(xli-xlri) < 0\n",
                                "rl:xli >= XELK_ChunkyWidth\n"};

// Texel index of 16.16 coordinates in a power-of-two map: (row >> (16 - WidthShift)) lands the
// row's integer part WidthShift bits up, i.e. times the width; both masks wrap.
struct PowerOfTwoIndex {
  uint32_t rowShift;
  uint32_t rowMask;
  uint32_t columnMask;

  uint32_t operator()(int32_t row, int32_t column) const {
    return (uint32_t(row >> rowShift) & rowMask) + ((uint32_t(column) >> 16) & columnMask);
  }
};

// One span from its first pixel. Everything the loop reads is a value of its own: the byte
// stores could alias anything reached through a pointer and force it to be reloaded per pixel.
void paintSpan(uint8_t* p, ptrdiff_t step, int32_t count, int32_t u, int32_t v, int32_t du,
               int32_t dv, const uint8_t* texels, PowerOfTwoIndex index) {
  for (; count > 0; --count) {
    *p = texels[index(u, v)];
    p += step;
    u = wrapAdd(u, du);
    v = wrapAdd(v, dv);
  }
}

// One edge in 16.16: its x at the current row and its step per row.
struct Edge16 {
  int32_t x;
  int32_t step;
};

// Starts an edge at the first pixel row at or below its upper corner (y, x).
Edge16 prestepped(float y, float x, float slope) {
  return {fixedFromFloat((std::ceil(y) - y) * slope + x), fixedFromFloat(slope)};
}

}  // namespace

void XELK_CLUT8TxtFace_exp(Face* face) {
  const Map* map = static_cast<const ObjectEntity*>(face->Owner)->TxtMap;
  if (!hasPowerOfTwoSides(map)) return;
  const SortedCorners c = sortByScreenY(*face);
  const float x0 = c.v0->ScreenX, y0 = c.v0->ScreenY, u0 = c.v0->TexRow, v0 = c.v0->TexCol;
  const float x1 = c.v1->ScreenX, y1 = c.v1->ScreenY, u1 = c.v1->TexRow, v1 = c.v1->TexCol;
  const float x2 = c.v2->ScreenX, y2 = c.v2->ScreenY, u2 = c.v2->TexRow, v2 = c.v2->TexCol;
  const float d = (x0 - x2) * (y1 - y2) - (x1 - x2) * (y0 - y2);
  if (d == 0.0f || y2 - y0 <= 0.0f) return;

  // Texture gradients across the screen from the plane through the corners.
  const int32_t dudx = fixedFromFloat(((u0 - u2) * (y1 - y2) - (u1 - u2) * (y0 - y2)) / d);
  const int32_t dvdx = fixedFromFloat(((v0 - v2) * (y1 - y2) - (v1 - v2) * (y0 - y2)) / d);

  // A flat top has no upper edge: a steep stand-in slope still tells the sides apart.
  const float upperSlope = y1 != y0 ? (x1 - x0) / (y1 - y0) : (x1 >= x0 ? 32767.0f : -32767.0f);
  const float lowerSlope = y2 != y1 ? (x2 - x1) / (y2 - y1) : 0.0f;
  Edge16 longEdge = prestepped(y0, x0, (x2 - x0) / (y2 - y0));
  Edge16 shortEdge = prestepped(y0, x0, upperSlope);
  Edge16 longU = prestepped(y0, u0, (u2 - u0) / (y2 - y0));
  Edge16 longV = prestepped(y0, v0, (v2 - v0) / (y2 - y0));
  const bool longIsLeft = longEdge.step < shortEdge.step;
  const SpanFaults& faults = longIsLeft ? kLongLeft : kLongRight;

  const uint8_t* const texels = static_cast<const uint8_t*>(map->Pixels);
  const PowerOfTwoIndex index{16 - map->WidthShift, map->HeightMask << map->WidthShift,
                              map->WidthMask};
  const ptrdiff_t step = longIsLeft ? 1 : -1;
  const int32_t du = longIsLeft ? dudx : wrapNeg(dudx);
  const int32_t dv = longIsLeft ? dvdx : wrapNeg(dvdx);

  // Draws one row; false when the span is faulty and the face must be abandoned.
  const auto span = [&](int32_t y) {
    const int32_t left = ceilPixel(longIsLeft ? longEdge.x : shortEdge.x);
    const int32_t right = ceilPixel(longIsLeft ? shortEdge.x : longEdge.x);
    const char* fault = right < left                ? faults.inverted
                        : left < 0                  ? faults.beforeLeft
                        : right >= XELK_ChunkyWidth ? faults.pastRight
                                                    : nullptr;
    if (fault != nullptr) {
      std::fputs(fault, stdout);
      return false;
    }
    // Texture coordinates at the span's first pixel, ceil(x) - x past the long edge.
    const int64_t prestep = wrapSub(wrapAdd(longEdge.x, 0xFFFF) & ~0xFFFF, longEdge.x);
    const int32_t u = wrapAdd(longU.x, static_cast<int32_t>((prestep * dudx) >> 16));
    const int32_t v = wrapAdd(longV.x, static_cast<int32_t>((prestep * dvdx) >> 16));
    uint8_t* first = XELK_Chunky8 + ptrdiff_t{y} * XELK_ChunkyWidth + (longIsLeft ? left : right);
    paintSpan(first, step, right - left + 1, u, v, du, dv, texels, index);
    return true;
  };
  const auto part = [&](int32_t firstRow, int32_t rows) {
    for (int32_t y = firstRow; y < firstRow + rows; ++y) {
      if (!span(y)) return false;
      for (Edge16* e : {&longEdge, &shortEdge, &longU, &longV}) e->x = wrapAdd(e->x, e->step);
    }
    return true;
  };

  const int32_t top = TruncToInt32(std::ceil(y0));
  const int32_t middle = TruncToInt32(std::ceil(y1));
  const int32_t bottom = TruncToInt32(std::ceil(y2));
  if (!part(top, middle - top)) return;
  shortEdge = prestepped(y1, x1, lowerSlope);
  part(middle, bottom - middle + (std::ceil(y2) == y2 ? 1 : 0));
}
