#include "pipeline/screen_faces.h"

#include <algorithm>
#include <cstring>

#include "pipeline/visibility_markers.h"

namespace {

template <class... T>
const uint32_t* take(const uint32_t* w, T&... values) {
  ((std::memcpy(&values, w, sizeof values), w += sizeof values / sizeof *w), ...);
  return w;
}

}  // namespace

void ScreenFaceList::start(uint32_t bands, int32_t height) {
  const int32_t rows = std::max(height, 1);
  used_ = 0;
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
    XELK_FaceFunc draw = nullptr;
    uint32_t fields = 0;
    const uint32_t* w = take(words_.data() + index, draw, face.Owner, fields);
    face.StencilStep = static_cast<uint8_t>(fields >> 8);
    if (fields & kScreenVolumeWord) w = take(w, face.FaceEdges[0]);
    for (Vertex& v : corners) {
      w = take(w, v.ScreenX, v.ScreenY);
      if (fields & kScreenDepth) w = take(w, v.CamPos[2]);
      if (fields & kScreenEnv) w = take(w, v.EnvRow, v.EnvCol);
      if (fields & kScreenTex) w = take(w, v.TexRow, v.TexCol);
      if (fields & kScreenLight) w = take(w, v.Light);
    }
    draw(&face);
  }
}
