// The corners of a face sorted by screen y, the first step of every rasterizer.
#pragma once

#include <cstdint>

#include "xelk/mesh.h"

// Top (v0), middle (v1) and bottom (v2) corner by ScreenY.
struct SortedCorners {
  const Vertex* v0;
  const Vertex* v1;
  const Vertex* v2;
};

// The sort is three compares as a small sorting network: swap the first two if the first is
// lower; then if the second is lower than the third, swap those and, if the first is now lower
// than the second, swap them too. Equal values keep their order. Every compare the network makes
// is one of a > b, b > c and a > c on the unsorted heights, so the three are made at once and
// their outcome picks the order from a table the network fills while compiling: no branch on the
// heights, which are random to the branch predictor. Each entry holds the unsorted places of the
// top, middle and bottom corner, two bits each, in one byte of the word.
inline constexpr uint64_t kCornerOrders = [] {
  uint64_t orders = 0;
  for (unsigned outcome = 0; outcome < 8; ++outcome) {
    const bool ab = outcome & 1, bc = outcome & 2, ac = outcome & 4;
    const unsigned upper = ab ? 1 : 0, lower = ab ? 0 : 1;
    const bool second = ab ? ac : bc;             // the lower of the first two below c
    const bool third = second && (ab ? bc : ac);  // then the upper one below c too
    const unsigned middle = second ? 2 : lower, bottom = second ? lower : 2;
    const unsigned top = third ? middle : upper, centre = third ? upper : middle;
    orders |= uint64_t(top | centre << 2 | bottom << 4) << (8 * outcome);
  }
  return orders;
}();

inline SortedCorners sortByScreenY(const Face& face) {
  const float ya = face.Vert[0]->ScreenY, yb = face.Vert[1]->ScreenY, yc = face.Vert[2]->ScreenY;
  const unsigned outcome = unsigned{ya > yb} | unsigned{yb > yc} << 1 | unsigned{ya > yc} << 2;
  const unsigned places = unsigned(kCornerOrders >> (8 * outcome));
  return {face.Vert[places & 3], face.Vert[places >> 2 & 3], face.Vert[places >> 4 & 3]};
}
