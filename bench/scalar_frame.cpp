/*
 * Holds what the scalar rasteriser needs to draw a workload: a view of one byte per pixel, a
 * texture, two lookup tables and a flat list of corners and pens. The constructor flattens the
 * layers in order, and the pixel count walks them in that same order, so one running index names
 * the same triangle in both.
 */
#include "bench/scalar_frame.h"

#include "bench/bench_palette.h"
#include "bench/pixel_writes.h"

namespace framebench {

namespace {

// No table entry is pen 255, the value the write count marks unwritten pixels with.
constexpr uint8_t kUnwritten = 255;

}  // namespace

// An empty result tells the caller to leave the variant out.
std::optional<ScalarEffect> scalarEffect(Variant variant) {
  switch (variant) {
    case Variant::Flat:
      return ScalarEffect::Flat;
    case Variant::Gouraud:
      return ScalarEffect::Gouraud;
    case Variant::Textured:
      return ScalarEffect::Textured;
    case Variant::TexturedGouraud:
      return ScalarEffect::TexturedGouraud;
    case Variant::TransparentFlat:
      return ScalarEffect::Transparent;
    default:
      return std::nullopt;
  }
}

ScalarFrame::ScalarFrame(const Workload& workload, ScalarEffect effect)
    : workload_(workload),
      effect_(effect),
      pixels_(size_t(workload.width) * workload.height),
      texture_(benchTexture()),
      shade_(256 * 256),
      blend_(256 * 256) {
  for (uint32_t pen = 0; pen < 256; ++pen) {
    for (uint32_t other = 0; other < 256; ++other) {
      // The first operand is the high byte of the index, the second the low byte. Pen 200 under
      // light 128 gives 100; the remainder turns a result of 255 into 0.
      shade_[pen << 8 | other] = uint8_t((pen * other / 255) % kUnwritten);
      blend_[pen << 8 | other] = uint8_t(((pen + other) / 2) % kUnwritten);
    }
  }
  for (const auto& layer : workload.layers) {
    for (const Triangle& t : layer) {
      for (const Corner& c : t.corner) corners_.push_back({c.x, c.y, c.row, c.col, float(c.light)});
      pens_.push_back(uint8_t(t.surface));
    }
  }
}

void ScalarFrame::drawTriangle(size_t n) {
  const ScalarTarget target{pixels_.data(),
                            int32_t(workload_.width),
                            int32_t(workload_.height),
                            texture_.data(),
                            shade_.data(),
                            blend_.data()};
  // Triangle n owns corners 3n to 3n + 2, so triangle 4 starts at corner 12.
  drawScalarTriangle(target, effect_, &corners_[3 * n], pens_[n]);
}

void ScalarFrame::draw() {
  for (size_t n = 0; n < pens_.size(); ++n) drawTriangle(n);
}

uint64_t ScalarFrame::writtenPixels() {
  return countWrittenPixels(pixels_, workload_, kUnwritten, [&](size_t n) { drawTriangle(n); });
}

}  // namespace framebench
