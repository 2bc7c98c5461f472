// The shadow passes' span loop in lanes (raster/simd/vector_spans.h says how such loops plug
// in): a run of pixels whose inverse depths are known exactly, compared with the depth buffer
// L::kCount pixels at a time. Defined in shadow_vector_stages.h.
#pragma once

#include <cstdint>
#include <type_traits>

enum class ShadowPass : uint8_t {
  Depth,    // the nearest surface's w is kept
  Stencil,  // the step is counted where the face lies in front of the kept surface
};

template <ShadowPass P>
using ShadowPassTag = std::integral_constant<ShadowPass, P>;

// count pixels from the leftmost, depth[k] against w + k × perPixel (exact values): the depth
// pass stores w where it is nearer, the stencil pass adds step to counters[k] there.
template <class L, class Pass>
struct ShadowVectorRun {
  static void paint(float* depth, uint8_t* counters, int32_t count, float w, float perPixel,
                    uint8_t step);
};
