// Test support: a frame drawn by XELK_RenderScene from a depth list laid out by hand, in either
// colour model: the view, its pixels published as the chunky buffer, a scene with a post buffer
// of a chosen capacity (its two spare entries and every unused one holding a sentinel), and the
// render state the scene transform would have set. The previous state comes back afterwards.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "pipeline/publish_render_state.h"
#include "scene/render_state.h"
#include "tests/support/scoped_global.h"
#include "xelk/color_model.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/xview.h"

inline constexpr uint32_t kSentinelType = 0xEEEE;

template <class Pixel>
class AfterPassFrame {
  static constexpr bool kClut8 = std::is_same_v<Pixel, uint8_t>;

 public:
  AfterPassFrame(int32_t width, int32_t height, uint32_t postCapacity, float cameraDist = 100.0f)
      : pixels_(size_t(width) * height),
        post_(postCapacity + 2),
        model_(XELK_RenderColorModel, kClut8 ? XELK_CLUT8 : XELK_RGB15),
        pixelSize_(XELK_PixelSize, sizeof(Pixel)),
        chunkyPixelSize_(XELK_ChunkyPixelSize, sizeof(Pixel)),
        chunky8_(XELK_Chunky8, kClut8 ? reinterpret_cast<uint8_t*>(pixels_.data()) : nullptr),
        chunky16_(XELK_Chunky16, kClut8 ? nullptr : reinterpret_cast<uint16_t*>(pixels_.data())),
        width_(XELK_ChunkyWidth, width),
        height_(XELK_ChunkyHeight, height),
        width2_(XELK_ChunkyWidth2, width >> 1),
        height2_(XELK_ChunkyHeight2, height >> 1),
        cameraDist_(XELK_CameraDist, cameraDist),
        near_(XELK_NearPlaneDistance, 1.0f),
        near1_(XELK_NearPlaneDistance1, 1.0f),
        near2_(XELK_NearPlaneDistance2, 1.0f),
        far1_(XELK_FarPlaneDistance1, 1000.0f),
        phase_(XELK_RenderPhase),
        typeMask_(XELK_RenderTypeMask) {
    view_.Width = uint32_t(width);
    view_.Height = uint32_t(height);
    view_.PixelSize = sizeof(Pixel);
    view_.Chunky = pixels_.data();
    scene_.PostCapacity = postCapacity;
    scene_.PostBuffer = post_.data();
  }

  Scene& scene() { return scene_; }
  XView& view() { return view_; }
  std::vector<Pixel>& pixels() { return pixels_; }
  Pixel& pixel(int32_t x, int32_t y) { return pixels_[size_t(y) * view_.Width + x]; }
  const std::vector<DeepEntry>& post() const { return post_; }

  void add(uint32_t type, void* item) { entries_.push_back({type, 0.0f, item}); }
  void clearList() { entries_.clear(); }

  // The post entries the frame made of a type.
  std::vector<DeepEntry> collected(uint32_t type) const {
    std::vector<DeepEntry> out;
    for (const DeepEntry& e : post_) {
      if (e.Type == type) out.push_back(e);
    }
    return out;
  }

  void render() {
    for (DeepEntry& e : post_) e = {kSentinelType, 0.0f, nullptr};
    scene_.DeepBuffer = entries_.data();
    scene_.DeepCount = uint32_t(entries_.size());
    XELK_RenderScene(&scene_, nullptr, &view_);
  }

 private:
  std::vector<Pixel> pixels_;
  std::vector<DeepEntry> post_;
  std::vector<DeepEntry> entries_;
  Scene scene_{};
  XView view_{};
  ScopedGlobal<uint32_t> model_, pixelSize_, chunkyPixelSize_;
  ScopedGlobal<uint8_t*> chunky8_;
  ScopedGlobal<uint16_t*> chunky16_;
  ScopedGlobal<int32_t> width_, height_, width2_, height2_;
  ScopedGlobal<float> cameraDist_, near_, near1_, near2_, far1_;
  ScopedGlobal<uint32_t> phase_, typeMask_;
};
