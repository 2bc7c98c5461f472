// The faces of a pass drawn in bands, as the rasterizers see them: per face the rasterizer the
// dispatch chose, the owner, the volume offset word, the stencil step and, per corner, only the
// fields a rasterizer reads, copied when the face was set up; and the light-effect points the pass
// marks between them. Each band keeps the faces that touch its rows and the points in its rows in
// the order they came, and draws them from these copies alone.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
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
  uint8_t stencilStep;  // a shadow volume face's
  ScreenCorner corners[3];
};

// A light-effect point marked: the marker written at `index` and the pixel it replaces saved in
// one of the two, or in neither for a point marked again.
struct PointMark {
  size_t index;
  uint16_t* saved16 = nullptr;
  uint32_t* saved32 = nullptr;
};

class ScreenFaceList {
 public:
  // Empties the list for a view of `height` rows cut into `bands` bands of nearly equal height.
  void start(uint32_t bands, int32_t height);

  // Keeps the face for every band its rows reach, to be drawn with `draw`.
  void add(XELK_FaceFunc draw, const Face& face) {
    const Vertex& a = *face.Vert[0];
    const Vertex& b = *face.Vert[1];
    const Vertex& c = *face.Vert[2];
    faces_.push_back({draw,
                      face.Owner,
                      face.FaceEdges[0],
                      face.StencilStep,
                      {screenCorner(a), screenCorner(b), screenCorner(c)}});
    // Every walk paints rows from the top corner's row (floored or later) to the bottom corner's
    // (floored, or earlier): the bands of those two rows and all between. A face with a corner
    // that is no number goes to every band.
    const float top = std::min(std::min(a.ScreenY, b.ScreenY), c.ScreenY);
    const float bottom = std::max(std::max(a.ScreenY, b.ScreenY), c.ScreenY);
    const bool numbers = !std::isnan(a.ScreenY) && !std::isnan(b.ScreenY) && !std::isnan(c.ScreenY);
    const uint32_t last = numbers ? bandOfRow(bottom) : bands() - 1;
    const auto index = static_cast<uint32_t>(faces_.size() - 1);
    for (uint32_t band = numbers ? bandOfRow(top) : 0; band <= last; ++band) {
      bandFaces_[band].push_back(index);
    }
  }

  // Keeps the mark for the band of the row.
  void addMark(size_t row, const PointMark& mark) {
    marks_.push_back(mark);
    const size_t inside = std::min(row, rowBands_.size() - 1);
    bandFaces_[rowBands_[inside]].push_back(kMarkBit | static_cast<uint32_t>(marks_.size() - 1));
  }

  uint32_t bands() const { return static_cast<uint32_t>(bandFaces_.size()); }

  // The rows of a band: the first band also owns every row above the view, the last every row
  // below it, so each row has exactly one band.
  BandRows rowsOf(uint32_t band) const;

  // Draws the band's faces in order, painting its rows only.
  void drawBand(uint32_t band) const;

 private:
  static ScreenCorner screenCorner(const Vertex& v) {
    return {v.ScreenX, v.ScreenY, v.CamPos[2], v.EnvRow, v.EnvCol, v.TexRow, v.TexCol, v.Light};
  }

  // The band of the pixel row a position lies in (floored: the conversion sees only positions of
  // at least 0); positions above the view belong to the first band, those below it to the last.
  uint32_t bandOfRow(float row) const {
    const float inside = std::min(std::max(row, 0.0f), lastRow_);
    return rowBands_[static_cast<size_t>(inside)];
  }

  static constexpr uint32_t kMarkBit = 0x80000000;

  std::vector<ScreenFace> faces_;
  std::vector<PointMark> marks_;
  std::vector<std::vector<uint32_t>> bandFaces_;  // indices into faces_, or kMarkBit | into marks_
  std::vector<uint32_t> rowBands_;                // the band of each row of the view
  std::vector<int32_t> bandStarts_;               // the first row of each band, then the height
  float lastRow_ = 0;                             // the last row of the view
};
