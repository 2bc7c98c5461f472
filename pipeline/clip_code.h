// The per-vertex clip code of a frame: which side of the view and of the near and far
// distances a vertex lies beyond.
#pragma once

#include <cstdint>

enum : uint16_t {
  kClipLeft = 0x01,    // screen x < 0
  kClipRight = 0x02,   // screen x > width - 1
  kClipTop = 0x04,     // screen y < 0
  kClipBottom = 0x08,  // screen y > height - 1
  kClipNear = 0x10,    // camera z < near distance
  kClipFar = 0x20,     // camera z > far distance
};
