// Test support: sets the projection part of the frame state as the scene transform would for a
// view of the given size, and puts the previous values back when it goes out of scope.
#pragma once

#include "scene/render_state.h"

class FrameStateScope {
 public:
  FrameStateScope(int32_t width, int32_t height, float cameraDist, float nearDist, float farDist)
      : saved_{XELK_ChunkyWidth,     XELK_ChunkyHeight,     XELK_ChunkyWidth2,
               XELK_ChunkyHeight2,   XELK_CameraDist,       XELK_NearPlaneDistance,
               XELK_FarPlaneDistance} {
    XELK_ChunkyWidth = width;
    XELK_ChunkyHeight = height;
    XELK_ChunkyWidth2 = width >> 1;
    XELK_ChunkyHeight2 = height >> 1;
    XELK_CameraDist = cameraDist;
    XELK_NearPlaneDistance = nearDist;
    XELK_FarPlaneDistance = farDist;
  }
  ~FrameStateScope() {
    XELK_ChunkyWidth = saved_.width;
    XELK_ChunkyHeight = saved_.height;
    XELK_ChunkyWidth2 = saved_.width2;
    XELK_ChunkyHeight2 = saved_.height2;
    XELK_CameraDist = saved_.cameraDist;
    XELK_NearPlaneDistance = saved_.nearDist;
    XELK_FarPlaneDistance = saved_.farDist;
  }
  FrameStateScope(const FrameStateScope&) = delete;
  FrameStateScope& operator=(const FrameStateScope&) = delete;

 private:
  struct Saved {
    int32_t width, height, width2, height2;
    float cameraDist, nearDist, farDist;
  } saved_;
};
