#include "pipeline/screen_faces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

ScreenCorner screenCorner(const Vertex& v) {
  return {v.ScreenX, v.ScreenY, v.CamPos[2], v.EnvRow, v.EnvCol, v.TexRow, v.TexCol, v.Light};
}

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
  bandFaces_.resize(bands);
  for (std::vector<uint32_t>& list : bandFaces_) list.clear();
  bandStarts_.resize(bands + 1);
  for (uint32_t b = 0; b <= bands; ++b) {
    bandStarts_[b] = static_cast<int32_t>(int64_t{rows} * b / bands);
  }
  rowBands_.resize(static_cast<size_t>(rows));
  for (uint32_t b = 0; b < bands; ++b) {
    std::fill(rowBands_.begin() + bandStarts_[b], rowBands_.begin() + bandStarts_[b + 1], b);
  }
}

BandRows ScreenFaceList::rowsOf(uint32_t band) const {
  const int32_t first = band == 0 ? kEveryRow.first : bandStarts_[band];
  const int32_t end = band + 1 == bands() ? kEveryRow.end : bandStarts_[band + 1];
  return {first, end};
}

// Rows above the view belong to the first band, rows below it to the last.
uint32_t ScreenFaceList::bandOfRow(float row) const {
  const float last = static_cast<float>(rowBands_.size() - 1);
  const float clamped = std::clamp(std::floor(row), 0.0f, last);
  return rowBands_[static_cast<size_t>(clamped)];
}

void ScreenFaceList::add(XELK_FaceFunc draw, const Face& face) {
  const Vertex& a = *face.Vert[0];
  const Vertex& b = *face.Vert[1];
  const Vertex& c = *face.Vert[2];
  // Every walk paints rows from the top corner's row (floored or later) to the bottom corner's
  // (floored, or earlier): the bands of those two rows and all between.
  const float top = std::min({a.ScreenY, b.ScreenY, c.ScreenY});
  const float bottom = std::max({a.ScreenY, b.ScreenY, c.ScreenY});
  const bool numbers = !std::isnan(a.ScreenY) && !std::isnan(b.ScreenY) && !std::isnan(c.ScreenY);
  const uint32_t first = numbers ? bandOfRow(top) : 0;
  const uint32_t last = numbers ? bandOfRow(bottom) : bands() - 1;
  const auto index = static_cast<uint32_t>(faces_.size());
  faces_.push_back(
      {draw, face.Owner, face.FaceEdges[0], {screenCorner(a), screenCorner(b), screenCorner(c)}});
  for (uint32_t band = first; band <= last; ++band) bandFaces_[band].push_back(index);
}

void ScreenFaceList::drawBand(uint32_t band) const {
  const PaintedRowsScope rows(rowsOf(band));
  Vertex corners[3]{};
  Face face{};
  for (int i = 0; i < 3; ++i) face.Vert[i] = &corners[i];
  for (const uint32_t index : bandFaces_[band]) {
    const ScreenFace& f = faces_[index];
    face.Owner = f.owner;
    face.FaceEdges[0] = f.firstEdgeWord;
    for (int i = 0; i < 3; ++i) restore(f.corners[i], corners[i]);
    f.draw(&face);
  }
}
