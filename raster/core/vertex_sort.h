// The corners of a face sorted by screen y, the first step of every rasterizer.
#pragma once

#include <utility>

#include "xelk/mesh.h"

// Top (v0), middle (v1) and bottom (v2) corner by ScreenY.
struct SortedCorners {
  const Vertex* v0;
  const Vertex* v1;
  const Vertex* v2;
};

// Three compares as a small sorting network: swap the first two if the first is lower; then if
// the second is lower than the third, swap those and, if the first is now lower than the second,
// swap them too. Equal values keep their order.
inline SortedCorners sortByScreenY(const Face& face) {
  const Vertex* a = face.Vert[0];
  const Vertex* b = face.Vert[1];
  const Vertex* c = face.Vert[2];
  if (a->ScreenY > b->ScreenY) std::swap(a, b);
  if (b->ScreenY > c->ScreenY) {
    std::swap(b, c);
    if (a->ScreenY > b->ScreenY) std::swap(a, b);
  }
  return {a, b, c};
}
