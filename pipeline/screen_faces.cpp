/*
 * Replays recorded faces and light-effect marks one band of rows at a time. The start methods lay
 * out the bands and empty the parts; callers then fill the parts through add and addMark, and
 * partsReady lets drawBand go on to them. drawBand unpacks a part's words in the very order add
 * packed them, so the two must change together.
 */
#include "pipeline/screen_faces.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "pipeline/row_costs.h"
#include "pipeline/visibility_markers.h"

namespace {

// Reads values back in the order put wrote them. memcpy is needed because a pointer may start at a
// word that is not aligned for it; an 8-byte pointer moves w on by 2.
template <class... T>
const uint32_t* take(const uint32_t* w, T&... values) {
  ((std::memcpy(&values, w, sizeof values), w += sizeof values / sizeof *w), ...);
  return w;
}

}  // namespace

void ScreenFacePart::start(const ScreenFaceList& list) {
  list_ = &list;
  used_ = 0;
  faces_ = 0;
  collected_.clear();
  marks_.clear();
  bandFaces_.resize(list.bands());
  for (std::vector<uint32_t>& faces : bandFaces_) faces.clear();
}

uint64_t ScreenFacePart::draws() const {
  uint64_t draws = 0;
  for (const std::vector<uint32_t>& faces : bandFaces_) draws += faces.size();
  return draws;
}

uint64_t ScreenFaceList::faces() const {
  uint64_t faces = 0;
  for (uint32_t p = 0; p < partsUsed_; ++p) faces += parts_[p].faces();
  return faces;
}

uint64_t ScreenFaceList::draws() const {
  uint64_t draws = 0;
  for (uint32_t p = 0; p < partsUsed_; ++p) draws += parts_[p].draws();
  return draws;
}

void ScreenFaceList::start(const std::vector<int32_t>& starts, int32_t height) {
  const int32_t rows = std::max(height, 1);
  const auto bands = static_cast<uint32_t>(starts.size() - 1);
  bandStarts_.resize(bands + 1);
  for (uint32_t b = 0; b <= bands; ++b) {
    // The ends are forced so that the bands cover every row: starts {5, 40, 90} with height 100
    // become {0, 40, 100}.
    bandStarts_[b] = b == 0 ? 0 : b == bands ? rows : std::clamp(starts[b], 0, rows);
  }
  rowBands_.resize(static_cast<size_t>(rows));
  lastRow_ = static_cast<float>(rows - 1);
  for (uint32_t b = 0; b < bands; ++b) {
    std::fill(rowBands_.begin() + bandStarts_[b], rowBands_.begin() + bandStarts_[b + 1], b);
  }
  // Comes after the band tables, since each part sizes its per-band lists from bands().
  useParts(1);
}

void ScreenFaceList::start(uint32_t bands, int32_t height) {
  std::vector<int32_t> starts;
  RowCosts{}.cut(height, 0, height, bands, starts);
  start(starts, height);
}

ScreenFacePart& ScreenFaceList::addPart() {
  if (parts_.size() <= partsUsed_) parts_.resize(partsUsed_ + 1);
  ScreenFacePart& part = parts_[partsUsed_++];
  part.start(*this);
  return part;
}

void ScreenFaceList::useParts(uint32_t count) {
  ready_.store(UINT32_MAX, std::memory_order_relaxed);
  // Parts beyond the count keep their storage for a later pass.
  if (parts_.size() < count) parts_.resize(count);
  partsUsed_ = count;
  for (uint32_t p = 0; p < count; ++p) parts_[p].start(*this);
}

BandRows ScreenFaceList::rowsOf(uint32_t band) const {
  // Compares with the band that owns row 0, not with band 0, which may be empty: starts {0, 0, 50,
  // 100} give row 0 to band 1.
  const int32_t first = band == rowBands_.front() ? kEveryRow.first : bandStarts_[band];
  const int32_t end = band == rowBands_.back() ? kEveryRow.end : bandStarts_[band + 1];
  return {first, end};
}

double ScreenFaceList::drawBand(uint32_t band) const {
  const PaintedRowsScope rows(rowsOf(band));
  // Refilled for each face: a field the record lacks keeps an earlier face's value, so `fields`
  // must name all that the rasterizer reads.
  Vertex corners[3]{};
  Face face{};
  for (int i = 0; i < 3; ++i) face.Vert[i] = &corners[i];
  std::chrono::steady_clock::duration waited{};
  for (uint32_t p = 0; p < partsUsed_; ++p) {
    // Part p needs a count above p. The acquire pairs with the release in partsReady, making the
    // part's contents visible here.
    if (ready_.load(std::memory_order_acquire) <= p) {
      const auto start = std::chrono::steady_clock::now();
      while (ready_.load(std::memory_order_acquire) <= p) std::this_thread::yield();
      waited += std::chrono::steady_clock::now() - start;
    }
    const ScreenFacePart& part = parts_[p];
    size_t nextMark = 0;
    auto drawMarksBefore = [&](uint32_t words) {
      // Relies on marks arriving in ascending `words`. After one flat face of 11 words a mark
      // holds 11, so it is drawn before the face starting at word 11.
      for (; nextMark < part.marks_.size() && part.marks_[nextMark].words <= words; ++nextMark) {
        const ScreenFacePart::Mark& at = part.marks_[nextMark];
        if (at.band != band) continue;
        if (at.mark.saved32 != nullptr) {
          markPointNow(at.mark.index, at.mark.saved32);
        } else {
          markPointNow(at.mark.index, at.mark.saved16);
        }
      }
    };
    for (const uint32_t index : part.bandFaces_[band]) {
      drawMarksBefore(index);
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
    // Marks that came after the band's last face, or in a band without faces, are still due.
    drawMarksBefore(UINT32_MAX);
  }
  return std::chrono::duration<double>(waited).count();
}
