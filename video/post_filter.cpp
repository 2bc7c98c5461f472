// SPDX-License-Identifier: GPL-2.0-or-later
#include "video/post_filter.h"

#include <cstdlib>
#include <cstring>

#include "video/post_levels.h"

extern "C" {
#include <libavutil/frame.h>
#include <libpostproc/postprocess.h>
}

namespace xelk::video {

namespace {

// Room around each display plane: deringing reads a few samples beyond the left and right
// edges of the plane it writes.
constexpr size_t kGuard = 64;
constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kNeutralChroma = 128;

struct FilterName {
  const char* name;
  uint32_t luma;
  uint32_t chroma;
};
// The table order is the order of the filters in the string, whatever the bits' values.
constexpr FilterName kFilters[] = {
    {"hb", kLumaHorizontalDeblock, kChromaHorizontalDeblock},
    {"vb", kLumaVerticalDeblock, kChromaVerticalDeblock},
    {"dr", kLumaDering, kChromaDering},
};

}  // namespace

// Luminance and chrominance "hb" with luminance-only "vb" gives "hb:c/vb:y"; a filter with neither
// bit set is left out.
std::string postFilterString(uint32_t options) {
  std::string text;
  for (const FilterName& filter : kFilters) {
    bool luma = options & filter.luma;
    bool chroma = options & filter.chroma;
    if (!luma && !chroma) continue;
    if (!text.empty()) text += '/';
    text += filter.name;
    text += luma && chroma ? ":c" : luma ? ":y" : ":n";
  }
  return text;
}

PostFilter::~PostFilter() { release(); }

bool PostFilter::allocate(uint32_t width, uint32_t height) {
  release();
  width_ = width;
  height_ = height;
  // Width 360 gives a stride of 368 and, halved, a chrominance stride of 184.
  stride_ = (width + 15) / 16 * 16;
  size_t luma = size_t{stride_} * height;
  // Half the stride times half the height; exact because the stride is a multiple of 16 and the
  // height is even.
  size_t chroma = luma / 4;
  // Four guards: before y, between y and u, between u and v, and after v. display() computes its
  // pointers from this layout, so the two must change together.
  block_ = static_cast<uint8_t*>(std::malloc(4 * kGuard + luma + 2 * chroma));
  context_ = pp_get_context(static_cast<int>(width), static_cast<int>(height),
                            PP_FORMAT_420 | PP_CPU_CAPS_AUTO);
  // Either of the two may have failed; release copes with whichever one is null.
  if (block_ == nullptr || context_ == nullptr) {
    release();
    return false;
  }
  // The black fill takes the guards on both sides of the luminance, the neutral fill the other two
  // guards and both chrominance planes, so filters reading past an edge meet defined samples.
  std::memset(block_, kBlackLuma, 2 * kGuard + luma);
  std::memset(block_ + 2 * kGuard + luma, kNeutralChroma, 2 * kGuard + 2 * chroma);
  return true;
}

// Drops the selected mode as well, so after allocate, which starts here, run copies unfiltered
// until select is called again. The pointers are nulled so that a second release does nothing.
void PostFilter::release() {
  if (mode_ != nullptr) pp_free_mode(mode_);
  if (context_ != nullptr) pp_free_context(context_);
  std::free(block_);
  block_ = nullptr;
  context_ = nullptr;
  mode_ = nullptr;
}

void PostFilter::select(uint32_t options, bool grey) {
  if (mode_ != nullptr) pp_free_mode(mode_);
  // Nulled before the new set is looked up, so an empty set leaves no mode and run falls back to
  // copying.
  mode_ = nullptr;
  grey_ = grey;
  std::string filters = postFilterString(grey ? options & ~kChromaFilters : options);
  if (!filters.empty()) mode_ = pp_get_mode_by_name_and_quality(filters.c_str(), PP_QUALITY_MAX);
}

Planes PostFilter::display() const {
  size_t luma = size_t{stride_} * height_;
  uint8_t* y = block_ + kGuard;
  uint8_t* u = y + luma + kGuard;
  uint8_t* v = u + luma / 4 + kGuard;
  return Planes{y, u, v, stride_, stride_ / 2};
}

void PostFilter::run(const AVFrame& decoded, const QuantiserStore* quantisers, int pictureType) {
  if (mode_ == nullptr) {
    copy(decoded);
    return;
  }
  Planes out = display();
  // In grey mode the chrominance planes get stride 0: libpostproc then copies none of them,
  // since no chrominance filter is selected.
  int chromaIn = grey_ ? 0 : decoded.linesize[1];
  int chromaOut = grey_ ? 0 : static_cast<int>(out.uvStride);
  const uint8_t* source[3] = {decoded.data[0], decoded.data[1], decoded.data[2]};
  const int sourceStrides[3] = {decoded.linesize[0], chromaIn, chromaIn};
  uint8_t* target[3] = {out.y, out.u, out.v};
  const int targetStrides[3] = {static_cast<int>(out.yStride), chromaOut, chromaOut};
  // PP_PICT_TYPE_QP2 tells libpostproc that the quantisers are on the MPEG-2 scale, which it
  // halves before use. The flag goes only with a table; without one, the plain picture type is
  // passed.
  pp_postprocess(source, sourceStrides, target, targetStrides, static_cast<int>(width_),
                 static_cast<int>(height_), quantisers ? quantisers->values() : nullptr,
                 quantisers ? quantisers->stride() : 0, mode_, context_,
                 quantisers ? pictureType | PP_PICT_TYPE_QP2 : pictureType);
}

// Goes row by row because the strides differ: the decoded picture has borders, the display frame
// has none. Only the visible width is written, not the padding up to the stride.
void PostFilter::copy(const AVFrame& decoded) const {
  Planes out = display();
  for (uint32_t row = 0; row < height_; ++row) {
    std::memcpy(out.y + size_t{row} * out.yStride,
                decoded.data[0] + ptrdiff_t{row} * decoded.linesize[0], width_);
  }
  // Grey mode leaves the chrominance planes at the neutral value allocate gave them.
  if (grey_) return;
  for (uint32_t row = 0; row < height_ / 2; ++row) {
    std::memcpy(out.u + size_t{row} * out.uvStride,
                decoded.data[1] + ptrdiff_t{row} * decoded.linesize[1], width_ / 2);
    std::memcpy(out.v + size_t{row} * out.uvStride,
                decoded.data[2] + ptrdiff_t{row} * decoded.linesize[2], width_ / 2);
  }
}

}  // namespace xelk::video
