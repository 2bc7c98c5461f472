#include "pipeline/screen_faces.h"

#include <algorithm>

#include "pipeline/visibility_markers.h"

namespace {

void restore(const ScreenCorner& c, Vertex& v) {
  v.ScreenX = c.screenX;
  v.ScreenY = c.screenY;
  v.CamPos[2] = c.depth;
  v.EnvRow = c.envRow;
  v.EnvCol = c.envCol;
  v.TexRow = c.texRow;
  v.TexCol = c.texCol;
  v.Light = c.light;
}

}  // namespace

void ScreenFaceList::start(uint32_t bands, int32_t height) {
  const int32_t rows = std::max(height, 1);
  faces_.clear();
  marks_.clear();
  bandFaces_.resize(bands);
  for (std::vector<uint32_t>& list : bandFaces_) list.clear();
  bandStarts_.resize(bands + 1);
  for (uint32_t b = 0; b <= bands; ++b) {
    bandStarts_[b] = static_cast<int32_t>(int64_t{rows} * b / bands);
  }
  rowBands_.resize(static_cast<size_t>(rows));
  lastRow_ = static_cast<float>(rows - 1);
  for (uint32_t b = 0; b < bands; ++b) {
    std::fill(rowBands_.begin() + bandStarts_[b], rowBands_.begin() + bandStarts_[b + 1], b);
  }
}

BandRows ScreenFaceList::rowsOf(uint32_t band) const {
  const int32_t first = band == 0 ? kEveryRow.first : bandStarts_[band];
  const int32_t end = band + 1 == bands() ? kEveryRow.end : bandStarts_[band + 1];
  return {first, end};
}

void ScreenFaceList::drawBand(uint32_t band) const {
  const PaintedRowsScope rows(rowsOf(band));
  Vertex corners[3]{};
  Face face{};
  for (int i = 0; i < 3; ++i) face.Vert[i] = &corners[i];
  for (const uint32_t index : bandFaces_[band]) {
    if (index & kMarkBit) {
      const PointMark& mark = marks_[index & ~kMarkBit];
      if (mark.saved32 != nullptr) {
        markPointNow(mark.index, mark.saved32);
      } else {
        markPointNow(mark.index, mark.saved16);
      }
      continue;
    }
    const ScreenFace& f = faces_[index];
    face.Owner = f.owner;
    face.FaceEdges[0] = f.firstEdgeWord;
    face.StencilStep = f.stencilStep;
    for (int i = 0; i < 3; ++i) restore(f.corners[i], corners[i]);
    f.draw(&face);
  }
}
