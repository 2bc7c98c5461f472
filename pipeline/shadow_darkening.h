// The last step of a shadow frame's mask: every pixel whose stencil counter is not 0 turned
// black.
#pragma once

#include <cstddef>
#include <cstdint>

struct Scene;
struct XView;

// Blackens the drawing buffer under the frame's stencil, rows at a time: in CLUT8 with the
// palette's pen nearest to black, found once (a scene without a palette is left as drawn); in
// RGB15 with pixel 0; in any other model not at all. Nothing without a stencil this frame.
class ShadowDarkening {
 public:
  ShadowDarkening(const Scene& scene, const XView& view);

  // Whether there is nothing to blacken.
  bool empty() const { return pixels_ == nullptr; }
  // Blackens rows first .. end - 1.
  void rows(int32_t first, int32_t end) const;

 private:
  void* pixels_ = nullptr;
  const uint8_t* stencil_ = nullptr;
  size_t width_ = 0;
  uint16_t black_ = 0;
  bool clut8_ = false;
};
