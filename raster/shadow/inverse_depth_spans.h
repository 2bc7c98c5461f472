// The span painter of the shadow passes: w = 1/z stepped down the long edge per row and across
// a span per pixel, in single precision, compared with the depth buffer; the stencil is
// addressed at the same offset as the depth. Long stretches of a span whose values are known
// exactly (exact_float_steps.h) go to the lanes of the active span path; the pixel loop is the
// reference they are tested against.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/core/span_painter.h"
#include "raster/shadow/exact_float_steps.h"
#include "raster/shadow/shadow_vector_run.h"
#include "raster/simd/vector_spans.h"
#include "scene/render_state.h"

// Stretches shorter than this stay in the pixel loop: the lanes' set-up costs more there.
inline constexpr int32_t kMinShadowLanesRun = 16;

template <ShadowPass P>
struct InverseDepthSpans {
  using Pixel = float;

  bool longIsLeft;
  float row;       // w where the current row meets the long edge
  float rowStep;   // down the long edge
  float perPixel;  // across, per pixel to the right
  uint8_t step;    // the stencil step

  void paint(const Span<float>& span) {
    float w = row + static_cast<float>(span.prestep) * perPixel * (1.0f / 65536.0f);
    const float pixelStep = longIsLeft ? perPixel : -perPixel;
    float* depth = span.first;
    int32_t count = span.count;
    if (count >= kMinShadowLanesRun && activeSpanPath() != SpanPath::Scalar) {
      paintInLanes(depth, span.step, count, w, pixelStep);
    }
    paintPixels(depth, span.step, count, w, pixelStep);
  }

  void nextRow() { row += rowStep; }

  // `rows` calls of nextRow() at once: each stretch of additions that add the same amount
  // exactly (exact_float_steps.h) in one multiply-add, the others one by one.
  void skipRows(int32_t rows) {
    while (rows > 0) {
      const ExactSteps exact = exactStepsFrom(row, rowStep);
      if (exact.steps < 2) {
        nextRow();
        --rows;
        continue;
      }
      const int32_t n = exact.steps < rows ? exact.steps : rows;
      row += static_cast<float>(n) * exact.perStep;
      rows -= n;
    }
  }

 private:
  // The reference: n pixels from depth on, w stepped by s after each; depth and w are left
  // after them.
  // (The loops work on copies: a byte store could alias anything reached through a reference.)
  void paintPixels(float*& depth, ptrdiff_t direction, int32_t n, float& w, float s) const {
    float* pixel = depth;
    float value = w;
    if constexpr (P == ShadowPass::Depth) {
      for (int32_t i = 0; i < n; ++i, pixel += direction, value += s) {
        if (*pixel < value) *pixel = value;
      }
    } else {
      const uint8_t add = step;
      uint8_t* counter = XELK_Chunky8 + (pixel - XELK_ZBuffer);
      for (int32_t i = 0; i < n; ++i, pixel += direction, counter += direction, value += s) {
        if (*pixel < value) *counter = static_cast<uint8_t>(*counter + add);
      }
    }
    depth = pixel;
    w = value;
  }

  // The span from depth on while at least kMinShadowLanesRun pixels are left: each stretch whose
  // values are w + k d exactly in lanes, the pixels between stretches in the pixel loop; depth,
  // count and w are left after what was painted.
  void paintInLanes(float*& depth, ptrdiff_t direction, int32_t& count, float& w, float s) const {
    while (count >= kMinShadowLanesRun) {
      const ExactSteps exact = exactStepsFrom(w, s);
      // Pixels whose values are w + k d: the first and those of the exact additions.
      const int32_t n = exact.steps >= count ? count : exact.steps + 1;
      if (n < kMinShadowLanesRun) {
        paintPixels(depth, direction, kMinShadowLanesRun, w, s);
        count -= kMinShadowLanesRun;
        continue;
      }
      const float d = exact.perStep;
      const float last = w + static_cast<float>(n - 1) * d;
      float* const leftmost = direction > 0 ? depth : depth - (n - 1);
      uint8_t* const counters =
          P == ShadowPass::Stencil ? XELK_Chunky8 + (leftmost - XELK_ZBuffer) : nullptr;
      vectorRun<ShadowVectorRun, ShadowPassTag<P>>(leftmost, counters, n, direction > 0 ? w : last,
                                                   direction > 0 ? d : -d, step);
      // The value after the stretch: one more exact addition, or the rounded one past it.
      w = n <= exact.steps ? w + static_cast<float>(n) * d : last + s;
      depth += direction * n;
      count -= n;
    }
  }
};
