// CLUT8 faces whose runs are painted in lanes: the members whose stages read a table at a pen
// that varies per pixel (the perspective members, and the environment-map ones). The member's own
// set-up and span painter stay as they are; only each run of pixels (a sub-span of a perspective
// span) goes to the lanes, which step its values kCount pixels at a time and read every table by
// a gather of the lanes the run stores. Their scalar loops stay the reference.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/clut8/clut8_member_names.h"
#include "raster/core/integer_edges.h"

// The members whose runs go to the AVX-512 lanes.
#define XELK_CLUT8_LANE_RUN_FACES(X) X(TxtPrsGurFog)

#define XELK_CLUT8_LANE_RUN_EFFECTS(name) clut8EffectsOfName(#name),
inline constexpr uint32_t kClut8LaneRunEffects[] = {
    XELK_CLUT8_LANE_RUN_FACES(XELK_CLUT8_LANE_RUN_EFFECTS)};
#undef XELK_CLUT8_LANE_RUN_EFFECTS

template <class M>
constexpr bool hasClut8LaneRuns() {
  for (const uint32_t effects : kClut8LaneRunEffects) {
    if (effects == M::kEffects) return true;
  }
  return false;
}

// Paints the face's rows of the thread's band as paintIntegerFace paints them with `spans` (the
// member's span painter, left as it was), the runs in lanes. Defined in clut8_lane_run_stages.h.
template <class L, class M, class Spans>
struct Clut8LaneRunFace {
  static void paint(const Spans& spans, const IntegerEdges& edges, uint8_t* buffer,
                    ptrdiff_t stride);
};
