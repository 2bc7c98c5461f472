// The main pass of a frame drawn in bands of rows, one thread per band, when the host has asked
// for more than one render thread. The faces are set up in depth order on the rendering thread
// as ever, but the dispatch keeps each as a screen face instead of drawing it; draw() then
// paints every band on a thread of its own, each band's faces in depth order, so every pixel
// receives exactly the writes it receives when the pass draws each face at once.
#pragma once

#include <cstdint>

#include "pipeline/screen_faces.h"

class BandedMainPass {
 public:
  // Keeps the faces from now on when the frame, `height` rows, is drawn by more than one thread.
  explicit BandedMainPass(int32_t height);
  ~BandedMainPass();
  BandedMainPass(const BandedMainPass&) = delete;
  BandedMainPass& operator=(const BandedMainPass&) = delete;

  // Paints the faces kept so far and stops keeping them.
  void draw();
};

// Where XELK_RenderFace2 puts the faces it is given instead of drawing them, or null while it
// draws them at once.
extern ScreenFaceList* keptScreenFaces;
