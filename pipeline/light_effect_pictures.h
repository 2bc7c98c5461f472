// The light-effect pictures of a frame: for every visible light-effect point collected, each
// element of its effect drawn as its map scaled with the point's distance and placed along the
// line from the screen centre through the point, blended in by the element's table (CLUT8) or
// added at its level (RGB15).
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/post_entries.h"

struct LEffectElement;
struct XView;

// A picture placed: its element, where its top left corner lies and its size.
struct PlacedPicture {
  const LEffectElement* element;
  int32_t x0, y0, w, h;
};

// The pictures of the points in collection order (entries switched off draw none), placed once
// and drawn rows at a time, after the shadow darkening. Each picture's pixels blend with the
// pixel beneath alone, so rows may be drawn in any order and on any thread, each drawing every
// picture, in order, over its rows.
class LightEffectPictures {
 public:
  LightEffectPictures(const PostEntries& post, XView& view);

  // The rows the pictures reach: first() .. end() - 1, none when equal.
  int32_t first() const { return first_; }
  int32_t end() const { return end_; }
  // False when a picture lies so far above the view that its top row, counted from a row of the
  // view, leaves 32 bits: then the pictures are drawn over the whole view at once.
  bool inRows() const { return inRows_; }
  // Draws rows first .. end - 1 of the pictures.
  void rows(int32_t first, int32_t end) const;
  // The pixels of row y the pictures cover.
  int64_t pixelsIn(int32_t y) const;

 private:
  XView& view_;
  std::vector<PlacedPicture> pictures_;
  int32_t first_ = 0, end_ = 0;
  bool inRows_ = true;
};
