// The faces of a main pass drawn in bands, as the rasterizers see them: per face the rasterizer
// the dispatch chose, the owner, the volume offset word and, per corner, only the fields a
// rasterizer reads, copied when the face was set up. Each band keeps the faces that touch its
// rows in the order they were set up, and draws them from these copies alone.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/band_rows.h"
#include "xelk/face_raster.h"
#include "xelk/mesh.h"

struct ScreenCorner {
  float screenX, screenY;
  float depth;  // CamPos z
  float envRow, envCol;
  float texRow, texCol;
  int32_t light;
};

struct ScreenFace {
  XELK_FaceFunc draw;
  Entity* owner;
  Edge* firstEdgeWord;  // a volume face's offset
  ScreenCorner corners[3];
};

class ScreenFaceList {
 public:
  // Empties the list for a view of `height` rows cut into `bands` bands of nearly equal height.
  void start(uint32_t bands, int32_t height);

  // Keeps the face for every band its rows reach, to be drawn with `draw`.
  void add(XELK_FaceFunc draw, const Face& face);

  uint32_t bands() const { return static_cast<uint32_t>(bandFaces_.size()); }

  // The rows of a band: the first band also owns every row above the view, the last every row
  // below it, so each row has exactly one band.
  BandRows rowsOf(uint32_t band) const;

  // Draws the band's faces in order, painting its rows only.
  void drawBand(uint32_t band) const;

 private:
  uint32_t bandOfRow(float row) const;

  std::vector<ScreenFace> faces_;
  std::vector<std::vector<uint32_t>> bandFaces_;  // indices into faces_
  std::vector<uint32_t> rowBands_;                // the band of each row of the view
  std::vector<int32_t> bandStarts_;               // the first row of each band, then the height
};
