// SPDX-License-Identifier: GPL-2.0-or-later
// The post-processing levels: a level 0..100 turns post-processing on or off and picks the
// filter set.
#pragma once

#include <cstdint>

namespace xelk::video {

// The filter set, a bit per filter and plane.
enum PostFilterBit : uint32_t {
  kLumaHorizontalDeblock = 0x01,
  kLumaVerticalDeblock = 0x02,
  kChromaHorizontalDeblock = 0x04,
  kChromaVerticalDeblock = 0x08,
  kLumaDering = 0x10,
  kChromaDering = 0x20,
};
inline constexpr uint32_t kChromaFilters =
    kChromaHorizontalDeblock | kChromaVerticalDeblock | kChromaDering;

struct PostState {
  bool on = false;       // post_flag
  uint32_t options = 0;  // pp_options
};

// Applies `level` to `state`; false (state unchanged) for a level outside 0..100. Level 0
// turns post-processing off; levels 60..100 turn it on with the filter set as it was.
bool applyPostLevel(int32_t level, PostState& state);

}  // namespace xelk::video
