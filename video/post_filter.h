// SPDX-License-Identifier: GPL-2.0-or-later
// The post-filters (libpostproc's deblocking and deringing) and the border-less display frame
// they write. Each filter bit maps onto a libpostproc filter: horizontal deblocking "hb",
// vertical deblocking "vb", deringing "dr", each for both planes (":c"), luminance only (":y")
// or chrominance only (":n").
#pragma once

#include <cstdint>
#include <string>

#include "video/frame_memory.h"
#include "video/quantiser_store.h"

extern "C" {
struct AVFrame;
}

namespace xelk::video {

// The libpostproc filter string of a filter set; empty for no filters.
std::string postFilterString(uint32_t options);

class PostFilter {
 public:
  PostFilter() = default;
  ~PostFilter();
  PostFilter(const PostFilter&) = delete;
  PostFilter& operator=(const PostFilter&) = delete;

  // Allocates the display frame (black) and the filter context; false when they cannot be had.
  // Its luminance stride is the width rounded up to 16 (libpostproc writes whole blocks of 8
  // chrominance samples), so the width itself for widths that are multiples of 16.
  bool allocate(uint32_t width, uint32_t height);
  void release();

  // Chooses the filters; in grey mode the chrominance filters are dropped and the display
  // frame's chrominance planes are never written. Without filters (or should libpostproc
  // refuse the set) the picture is copied unfiltered.
  void select(uint32_t options, bool grey);

  // Filters the decoded picture into the display frame, or copies it when no filter is
  // selected. `pictureType` is the core's picture type of the decoded frame. Without
  // quantisers (the core exports none for the picture it holds back to the end of a stream)
  // libpostproc filters as for quantiser 1, as ffmpeg's pp filter does then.
  void run(const AVFrame& decoded, const QuantiserStore* quantisers, int pictureType);

  Planes display() const;

 private:
  void copy(const AVFrame& decoded) const;

  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t stride_ = 0;  // the width, rounded up to 16 samples
  uint8_t* block_ = nullptr;
  void* context_ = nullptr;  // pp_context
  void* mode_ = nullptr;     // pp_mode, null when no filter is selected
  bool grey_ = false;
};

}  // namespace xelk::video
