// The end of a glow frame: every distance buffer used in the frame tints the pixels of its dirty
// rectangle towards its glow colour by their distance values.
#pragma once

#include <cstdint>

struct Scene;

// CLUT8: pen = tint table[pen × 256 + distance]. RGB15: each channel c becomes
// (c × (255 − d) + g × trunc(d × Intensity)) >> 8 with g the glow colour's channel, saturated.
// Pixels of distance 0 are left alone; so is a buffer not of the chunky buffer's size. The
// buffers tint in list order, each pixel by itself, so rows may be tinted in any order and on
// any thread.
class GlowTint {
 public:
  explicit GlowTint(const Scene& scene);

  // The rows the buffers' rectangles reach: first() .. end() - 1, none when equal.
  int32_t first() const { return first_; }
  int32_t end() const { return end_; }
  // Tints rows first .. end - 1.
  void rows(int32_t first, int32_t end) const;
  // The pixels of row y within the buffers' rectangles.
  int64_t pixelsIn(int32_t y) const;

 private:
  const Scene& scene_;
  int32_t first_ = 0, end_ = 0;
};
