// The corners of a face sorted by screen y, the first step of every rasterizer.
#pragma once

#include <algorithm>
#include <cstdint>

#include "xelk/mesh.h"

// Top (v0), middle (v1) and bottom (v2) corner by ScreenY.
struct SortedCorners {
  const Vertex* v0;
  const Vertex* v1;
  const Vertex* v2;
};

// `when` ? b : a, by masks, so the choice costs no branch on the compared heights.
inline const Vertex* pickVertex(bool when, const Vertex* a, const Vertex* b) {
  const uintptr_t mask = uintptr_t{0} - uintptr_t{when};
  const uintptr_t ua = reinterpret_cast<uintptr_t>(a);
  return reinterpret_cast<const Vertex*>(ua ^ ((ua ^ reinterpret_cast<uintptr_t>(b)) & mask));
}

// Three compares as a small sorting network: swap the first two if the first is lower; then if
// the second is lower than the third, swap those and, if the first is now lower than the second,
// swap them too. Equal values keep their order. Face heights are random to the branch
// predictor, so the swaps are selects and the heights stay in registers: the third compare is
// made unconditionally, which changes nothing when the second swap is not taken, since the first
// two are in order by then.
inline SortedCorners sortByScreenY(const Face& face) {
  const Vertex* a = face.Vert[0];
  const Vertex* b = face.Vert[1];
  const Vertex* c = face.Vert[2];
  const float ya = a->ScreenY, yb = b->ScreenY, yc = c->ScreenY;
  const bool first = ya > yb;
  const Vertex* upper = pickVertex(first, a, b);
  const Vertex* lower = pickVertex(first, b, a);
  // std::min(p, q) is q < p ? q : p and std::max(p, q) is p < q ? q : p: the same choices as
  // the compares above, NaN included, as minimum and maximum instructions.
  const float yUpper = std::min(ya, yb), yLower = std::max(yb, ya);
  const bool second = yLower > yc;
  const Vertex* middle = pickVertex(second, lower, c);
  const Vertex* bottom = pickVertex(second, c, lower);
  const float yMiddle = std::min(yLower, yc);
  const bool third = yUpper > yMiddle;
  return {pickVertex(third, upper, middle), pickVertex(third, middle, upper), bottom};
}
