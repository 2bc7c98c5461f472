// A pass of a frame over faces (the main pass, the two shadow mask passes) drawn in bands of
// rows on the render threads, when the host has asked for more than one. The faces are set up
// in order on the rendering thread as ever, but the dispatch keeps each as a screen face
// instead of drawing it; draw() then paints the bands, each on one thread and each band's faces
// in order, so every pixel receives exactly the writes it receives when the pass draws each face
// at once. The render state the faces are drawn with must stay as it is until draw().
#pragma once

#include <cstdint>

#include "pipeline/screen_faces.h"

class BandedPass {
 public:
  // Keeps the faces from now on when the frame, `height` rows, is drawn by more than one thread.
  explicit BandedPass(int32_t height);
  ~BandedPass();
  BandedPass(const BandedPass&) = delete;
  BandedPass& operator=(const BandedPass&) = delete;

  // Paints the faces kept so far and stops keeping them.
  void draw();
};

// Where XELK_RenderFace2 puts the faces it is given instead of drawing them, or null while it
// draws them at once.
extern ScreenFaceList* keptScreenFaces;
