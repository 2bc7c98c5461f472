// The glow stamps of a frame. A marker pixel on the border of its glowing blob stamps its
// object's scaled mask, or the part of it away from its glowing neighbours, into the object's
// distance buffer, each distance keeping the larger value. A distance so ends as the largest
// value any stamp gives it, whatever the stamps' order: while the collected entries run, the
// stamps are kept, and then stamped in bands of rows on the render threads, each band taking
// every stamp's rows within it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "xelk/glow.h"

// Where a stamp goes: the distance buffer, `width` × `height`, and the mask, `maskSize` on a
// side, centred on the stamping pixel.
struct GlowStampMask {
  uint8_t* dist;
  int32_t width, height;
  const uint8_t* mask;
  int32_t maskSize;

  bool operator==(const GlowStampMask&) const = default;
};

// The stamping pixel and the rectangle of buffer pixels it stamps, inside the buffer and inside
// the mask around the pixel.
struct GlowStamp {
  int32_t x, y;
  int32_t x0, x1, y0, y1;
};

// The first and last column of a mask row that are not 0 (first > last for a row of zeros).
struct MaskSpan {
  int32_t first, last;
};

// The stamp's rows `first` .. `end` - 1: each distance becomes the larger of itself and the
// mask's value over it. With `spans` (one per mask row) only the columns of a row within its
// span are read, which leaves every distance as the whole row would.
void stampRows(const GlowStampMask& target, const GlowStamp& stamp, int32_t first, int32_t end,
               const MaskSpan* spans);

// A glow distance buffer's dirty rectangle as a face widens it.
struct DirtyRect {
  int32_t minX, maxX, minY, maxY;
};

// What one thread keeps while the collected entries run: its stamps, one group per target, and
// the dirty rectangles its faces widen, one per buffer.
class GlowStampList {
 public:
  void keep(const GlowStampMask& target, const GlowStamp& stamp);
  void widen(GlowDistBuffer& buffer, const DirtyRect& rect);

 private:
  friend class KeptGlowStamps;

  struct Group {
    GlowStampMask target;
    std::vector<GlowStamp> stamps;
  };
  struct Widened {
    GlowDistBuffer* buffer;
    DirtyRect rect;
  };

  void clear();

  std::vector<Group> groups_;  // the first used_ are kept now
  size_t used_ = 0;
  std::vector<Widened> widened_;
  int32_t firstRow_ = INT32_MAX;
  int32_t lastRow_ = INT32_MIN;
};

// Every thread's list: one for the rendering thread and one for each band of a pass drawn in
// bands.
class KeptGlowStamps {
 public:
  GlowStampList& rendering() { return lists_[0]; }
  // Makes a list for each of `bands` bands, before the bands run.
  void useBands(uint32_t bands);
  GlowStampList& band(uint32_t band) { return lists_[size_t{band} + 1]; }

  // Widens the buffers' dirty rectangles, then stamps everything kept, in bands of rows on the
  // render threads, and forgets it.
  void stampAll();

 private:
  struct Spans {
    const uint8_t* mask;
    int32_t size;
    std::vector<MaskSpan> rows;
  };

  // A group of stamps and the spans of its mask's rows.
  struct Stamped {
    const GlowStampList::Group* group;
    const MaskSpan* spans;
  };

  const MaskSpan* spansOf(const GlowStampMask& target);

  std::vector<GlowStampList> lists_ = std::vector<GlowStampList>(1);
  std::vector<Spans> spans_;  // the first spansUsed_ are the masks of the stamps kept
  size_t spansUsed_ = 0;
  std::vector<Stamped> stamped_;
};

// Where the calling thread's glow faces keep their stamps while the collected entries run; null
// while they stamp at once.
[[gnu::tls_model("initial-exec")]] extern thread_local constinit GlowStampList* keptGlowStamps;
