// The glow pass of one face, written once for both colour models: the face's marker pixels
// stamp its object's scaled mask into the object's distance buffer, keeping the larger value,
// and become stamped markers. A pixel whose four neighbours are all glow pixels lies inside the
// blob and stamps nothing; a neighbour that is a glow pixel cuts away the half of the stamp on
// its side, which that neighbour covers itself.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "numeric/fixed_point.h"
#include "pipeline/glow_stamps.h"
#include "scene/band_rows.h"
#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/glow.h"
#include "xelk/mesh.h"

// The marker values of a model: the main pass's, the stamped one, and the largest value that is
// not a glow pixel.
template <class Pixel>
struct GlowMarkers {
  Pixel drawn;
  Pixel stamped;
  Pixel lastOrdinary;
};

inline constexpr GlowMarkers<uint8_t> kClut8GlowMarkers{255, 254, 253};
inline constexpr GlowMarkers<uint16_t> kRgb15GlowMarkers{0xFF00, 0xFE00, 0xFDFF};

// Where the stamping happens: the chunky buffer, the object's distance buffer (of the chunky
// buffer's size) and its mask.
template <class Pixel>
struct GlowStampTarget {
  Pixel* pixels;
  GlowDistBuffer* buffer;
  GlowStampMask mask;
  int32_t radius;
  GlowMarkers<Pixel> markers;

  // The face's reach: r around the corners' whole x positions and the top and bottom corners' y.
  void widenDirtyRect(const Face& face) const {
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (const Vertex* v : face.Vert) {
      const int32_t x = truncToInt32(v->ScreenX), y = truncToInt32(v->ScreenY);
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const auto clampTo = [](int64_t value, int32_t end) {
      return static_cast<int32_t>(std::clamp<int64_t>(value, 0, end - 1));
    };
    const DirtyRect rect{clampTo(int64_t{minX} - radius, mask.width),
                         clampTo(int64_t{maxX} + radius, mask.width),
                         clampTo(int64_t{minY} - radius, mask.height),
                         clampTo(int64_t{maxY} + radius, mask.height)};
    if (keptGlowStamps != nullptr) return keptGlowStamps->widen(*buffer, rect);
    buffer->MinX = std::min(buffer->MinX, rect.minX);
    buffer->MaxX = std::max(buffer->MaxX, rect.maxX);
    buffer->MinY = std::min(buffer->MinY, rect.minY);
    buffer->MaxY = std::max(buffer->MaxY, rect.maxY);
  }

  // A row of the face within the calling thread's rows: each drawn marker of left .. right gets
  // the distance 255 and becomes a stamped marker, and unless its four neighbours all glow (one
  // outside the buffer does not) stamps the mask cut on the sides of those that do: kept while
  // the collected entries run, else stamped at once. Drawn in bands, a band reads the rows next
  // to its own while their band marks them stamped: those reads and the marks are atomic (a
  // neighbour glows whether drawn or stamped).
  void stampRow(int32_t y, int32_t left, int32_t right) const {
    if (!paintedRows().contains(y)) return;
    const ptrdiff_t width = mask.width;
    Pixel* const row = pixels + ptrdiff_t{y} * width;
    uint8_t* const dist = mask.dist + ptrdiff_t{y} * width;
    Pixel* const up = y > 0 ? row - width : nullptr;
    Pixel* const down = y + 1 < mask.height ? row + width : nullptr;
    const auto glows = [this](Pixel& p) {
      return std::atomic_ref<Pixel>(p).load(std::memory_order_relaxed) > markers.lastOrdinary;
    };
    for (int32_t x = left; x <= right; ++x) {
      if (row[x] != markers.drawn) continue;
      const bool toLeft = x > 0 && row[x - 1] > markers.lastOrdinary;
      const bool toRight = x + 1 < width && row[x + 1] > markers.lastOrdinary;
      const bool above = up != nullptr && glows(up[x]);
      const bool below = down != nullptr && glows(down[x]);
      dist[x] = 255;
      std::atomic_ref<Pixel>(row[x]).store(markers.stamped, std::memory_order_relaxed);
      if (toLeft && toRight && above && below) continue;
      const GlowStamp area{x,
                           y,
                           std::max(toLeft ? x : x - radius, 0),
                           std::min(toRight ? x : x + radius, mask.width - 1),
                           std::max(above ? y : y - radius, 0),
                           std::min(below ? y : y + radius, mask.height - 1)};
      if (keptGlowStamps != nullptr) {
        keptGlowStamps->keep(mask, area);
      } else {
        stampRows(mask, area, area.y0, area.y1 + 1, nullptr);
      }
    }
  }
};

// The stamping of a face whose pixels `walkRows` gives as rows (y, left, right), left <= right,
// in row order; nothing when its
// object has no distance buffer of the chunky buffer's size or no scaled mask.
template <class Pixel, class WalkRows>
void stampGlowFace(const Face& face, Pixel* pixels, const GlowMarkers<Pixel>& markers,
                   WalkRows&& walkRows) {
  const auto& owner = *static_cast<const ObjectEntity*>(face.Owner);
  GlowDistBuffer* buffer = owner.GlowBuffer;
  const int32_t width = XELK_ChunkyWidth, height = XELK_ChunkyHeight;
  if (buffer == nullptr || buffer->Dist == nullptr || width <= 0 || height <= 0 ||
      buffer->Width != static_cast<uint32_t>(width) ||
      buffer->Height != static_cast<uint32_t>(height) || owner.GlowMask == nullptr ||
      owner.GlowMaskSize == 0 || owner.GlowMaskSize > 255) {
    return;
  }
  const auto size = static_cast<int32_t>(owner.GlowMaskSize);
  const GlowStampTarget<Pixel> target{pixels,
                                      buffer,
                                      {buffer->Dist, width, height, owner.GlowMask, size},
                                      size >> 1,
                                      markers};
  target.widenDirtyRect(face);
  walkRows([&](int32_t y, int32_t left, int32_t right) { target.stampRow(y, left, right); });
}

// The main pass of a face: its rows filled with the drawn marker.
template <class Pixel, class WalkRows>
void fillGlowFace(Pixel* pixels, const GlowMarkers<Pixel>& markers, WalkRows&& walkRows) {
  const ptrdiff_t width = XELK_ChunkyWidth;
  const BandRows band = paintedRows();
  walkRows([&](int32_t y, int32_t left, int32_t right) {
    if (band.contains(y)) {
      std::fill(pixels + y * width + left, pixels + y * width + right + 1, markers.drawn);
    }
  });
}
