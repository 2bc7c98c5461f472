// SPDX-License-Identifier: GPL-2.0-or-later
#include "video/post_levels.h"

namespace xelk::video {

bool applyPostLevel(int32_t level, PostState& state) {
  // Filter sets of the levels 1..59, ten levels each (the first band starting at 1).
  constexpr uint32_t kBands[] = {0x01, 0x03, 0x13, 0x17, 0x1F, 0x3F};
  if (level < 0 || level > 100) return false;
  if (level == 0) {
    state.on = false;
    return true;
  }
  state.on = true;
  if (level < 60) state.options = kBands[level / 10];
  return true;
}

}  // namespace xelk::video
