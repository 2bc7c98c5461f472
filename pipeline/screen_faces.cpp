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

void ScreenFacePart::start(const ScreenFaceList& list) {
  list_ = &list;
  used_ = 0;
  collected_.clear();
  bandFaces_.resize(list.bands());
  for (std::vector<uint32_t>& faces : bandFaces_) faces.clear();
}

void ScreenFaceList::start(uint32_t bands, int32_t height, int32_t first, int32_t end) {
  const int32_t rows = std::max(height, 1);
  const int32_t from = std::clamp(first, 0, rows - 1);
  const int64_t cut = std::clamp(end, from + 1, rows) - from;
  marks_.clear();
  bandMarks_.resize(bands);
  bandStarts_.resize(bands + 1);
  for (uint32_t b = 0; b <= bands; ++b) {
    bandStarts_[b] = b == 0 ? 0 : b == bands ? rows : static_cast<int32_t>(from + cut * b / bands);
  }
  rowBands_.resize(static_cast<size_t>(rows));
  lastRow_ = static_cast<float>(rows - 1);
  for (uint32_t b = 0; b < bands; ++b) {
    std::fill(rowBands_.begin() + bandStarts_[b], rowBands_.begin() + bandStarts_[b + 1], b);
  }
  useParts(1);
}

ScreenFacePart& ScreenFaceList::addPart() {
  if (parts_.size() <= partsUsed_) parts_.resize(partsUsed_ + 1);
  ScreenFacePart& part = parts_[partsUsed_++];
  part.start(*this);
  return part;
}

void ScreenFaceList::useParts(uint32_t count) {
  marks_.clear();
  for (std::vector<BandMark>& list : bandMarks_) list.clear();
  // Parts beyond the count keep their storage for a later pass.
  if (parts_.size() < count) parts_.resize(count);
  partsUsed_ = count;
  for (uint32_t p = 0; p < count; ++p) parts_[p].start(*this);
}

BandRows ScreenFaceList::rowsOf(uint32_t band) const {
  const int32_t first = band == 0 ? kEveryRow.first : bandStarts_[band];
  const int32_t end = band + 1 == bands() ? kEveryRow.end : bandStarts_[band + 1];
  return {first, end};
}

void ScreenFaceList::drawBand(uint32_t band) const {
  const PaintedRowsScope rows(rowsOf(band));
  const std::vector<BandMark>& marks = bandMarks_[band];
  size_t nextMark = 0;
  auto drawMarksBefore = [&](uint32_t part, uint32_t words) {
    for (; nextMark < marks.size(); ++nextMark) {
      const BandMark& at = marks[nextMark];
      if (at.part > part || (at.part == part && at.words > words)) return;
      const PointMark& mark = marks_[at.mark];
      if (mark.saved32 != nullptr) {
        markPointNow(mark.index, mark.saved32);
      } else {
        markPointNow(mark.index, mark.saved16);
      }
    }
  };
  Vertex corners[3]{};
  Face face{};
  for (int i = 0; i < 3; ++i) face.Vert[i] = &corners[i];
  for (uint32_t p = 0; p < partsUsed_; ++p) {
    const ScreenFacePart& part = parts_[p];
    for (const uint32_t index : part.bandFaces_[band]) {
      drawMarksBefore(p, index);
      XELK_FaceFunc draw = nullptr;
      uint32_t fields = 0;
      const uint32_t* w = take(part.words_.data() + index, draw, face.Owner, fields);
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
  drawMarksBefore(UINT32_MAX, UINT32_MAX);
}
