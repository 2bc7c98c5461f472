// ShadowVectorRun written once over the lanes type; included only by the sources compiled for
// an instruction set (raster/simd/vector_spans.h).
#pragma once

#include <cstdint>

#include "raster/shadow/shadow_vector_run.h"

template <class L, class Pass>
void ShadowVectorRun<L, Pass>::paint(float* depth, uint8_t* counters, int32_t count, float w,
                                     float perPixel, uint8_t step) {
  typename L::F32 lanes = L::rampFloat(w, perPixel);
  // With 8 lanes and perPixel 0.5 the stride is 4; the repeated sums match the pixel loop only
  // because the run's values are exact.
  const typename L::F32 stride = L::splatFloat(perPixel * static_cast<float>(L::kCount));
  for (int32_t i = 0; i < count; i += L::kCount) {
    // A count of 19 in 8 lanes gives n = 8, 8, 3; the mask drops lanes past n, so nothing beyond
    // the run is written.
    const int32_t n = count - i < L::kCount ? count - i : L::kCount;
    // Strictly less: a pixel whose stored depth equals w is neither stored nor counted.
    const typename L::Mask nearer = L::lessWithin(L::loadFloats(depth + i, n), lanes, n);
    if constexpr (Pass::value == ShadowPass::Depth) {
      L::storeFloatsWhere(depth + i, lanes, nearer);
    } else {
      L::addBytesWhere(counters + i, nearer, step);
    }
    lanes = L::addFloat(lanes, stride);
  }
}

#define XELK_INSTANTIATE_SHADOW_VECTOR_RUNS                                 \
  template struct ShadowVectorRun<Lanes, ShadowPassTag<ShadowPass::Depth>>; \
  template struct ShadowVectorRun<Lanes, ShadowPassTag<ShadowPass::Stencil>>;
