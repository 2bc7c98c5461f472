// Test support: sets the projection part of the frame state as the scene transform would for a
// view of the given size, and puts the previous values back when it goes out of scope.
#pragma once

#include "scene/render_state.h"
#include "tests/support/scoped_global.h"

class FrameStateScope {
 public:
  FrameStateScope(int32_t width, int32_t height, float cameraDist, float nearDist, float farDist)
      : width_(XELK_ChunkyWidth, width),
        height_(XELK_ChunkyHeight, height),
        width2_(XELK_ChunkyWidth2, width >> 1),
        height2_(XELK_ChunkyHeight2, height >> 1),
        cameraDist_(XELK_CameraDist, cameraDist),
        nearDist_(XELK_NearPlaneDistance, nearDist),
        farDist_(XELK_FarPlaneDistance, farDist) {}

 private:
  ScopedGlobal<int32_t> width_, height_, width2_, height2_;
  ScopedGlobal<float> cameraDist_, nearDist_, farDist_;
};
