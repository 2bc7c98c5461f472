// The faces of a pass drawn in bands, as the rasterizers see them: per face the rasterizer the
// dispatch chose, the owner and, per corner, the screen position and only the fields the
// rasterizer reads, copied when the face was set up (from 44 bytes a face for a flat one); and the
// light-effect points the pass marks between them. The faces come in parts, each kept by one
// thread for one stretch of the pass; each band keeps, per part, the faces that touch its rows,
// and the points in its rows with where they fall among the faces, and draws them all in the
// order of the pass from these copies alone.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scene/band_rows.h"
#include "xelk/face_raster.h"
#include "xelk/mesh.h"

// What of a face its rasterizer reads besides its owner and its corners' screen positions: a
// screen face keeps these alone.
enum ScreenFields : uint32_t {
  kScreenDepth = 0x01,       // the corners' CamPos z
  kScreenEnv = 0x02,         // their EnvRow and EnvCol
  kScreenTex = 0x04,         // their TexRow and TexCol
  kScreenLight = 0x08,       // their Light
  kScreenVolumeWord = 0x10,  // FaceEdges[0], a volume face's offset
  kScreenStencilStep = 0x20,
  kEveryScreenField = 0x3F,
};

// The fields the members named after the render type bits `effects` read: texture coordinates
// for textures, bumps and transparency maps, environment coordinates for environments and bumps,
// the light for Gouraud shading, the depth for perspective and fog.
constexpr uint32_t screenFieldsOf(uint32_t effects) {
  uint32_t fields = 0;
  if (effects & (XELK_RTTxt | XELK_RTBmp | XELK_RTTrn)) fields |= kScreenTex;
  if (effects & (XELK_RTEnv | XELK_RTBmp)) fields |= kScreenEnv;
  if (effects & XELK_RTGur) fields |= kScreenLight;
  if (effects & (XELK_RTPrs | XELK_RTFog)) fields |= kScreenDepth;
  return fields;
}

// A light-effect point marked: the marker written at `index` and the pixel it replaces saved in
// one of the two, or in neither for a point marked again.
struct PointMark {
  size_t index;
  uint16_t* saved16 = nullptr;
  uint32_t* saved32 = nullptr;
};

class ScreenFaceList;

// One part of the list: the faces of one stretch of a pass, kept by one thread, and for each
// band the faces among them that touch its rows. Parts lie in cache lines of their own: the
// threads setting up neighbouring parts write their counts face by face.
class alignas(64) ScreenFacePart {
 public:
  // Keeps the face, with the fields named, for every band its rows reach, to be drawn with
  // `draw`.
  void add(XELK_FaceFunc draw, const Face& face, uint32_t fields);

  // An entry of the depth list to be collected for the after-passes once the parts are set up,
  // with the words the part's faces took when it came: the points it marks fall there.
  struct Collected {
    uint32_t entry;
    uint32_t words;
  };

  void collect(uint32_t entry) { collected_.push_back({entry, used_}); }

  // The faces kept, and how many times the bands draw them in all.
  uint32_t faces() const { return faces_; }
  uint64_t draws() const;
  const std::vector<Collected>& collected() const { return collected_; }

 private:
  friend class ScreenFaceList;

  // A point marked among the part's faces: drawn by the band of its row before the part's faces
  // that start after the word `words`.
  struct Mark {
    uint32_t band, words;
    PointMark mark;
  };

  // The words of a face with the fields: rasterizer, owner, fields and stencil step; the volume
  // word; per corner the screen position and the fields.
  static constexpr uint32_t wordsOf(uint32_t fields) {
    const uint32_t perCorner = 2 + (fields & kScreenDepth ? 1 : 0) + (fields & kScreenEnv ? 2 : 0) +
                               (fields & kScreenTex ? 2 : 0) + (fields & kScreenLight ? 1 : 0);
    return 5 + (fields & kScreenVolumeWord ? 2 : 0) + 3 * perCorner;
  }

  template <class... T>
  static uint32_t* put(uint32_t* w, const T&... values) {
    ((std::memcpy(w, &values, sizeof values), w += sizeof values / sizeof *w), ...);
    return w;
  }

  void start(const ScreenFaceList& list);

  const ScreenFaceList* list_ = nullptr;
  std::vector<uint32_t> words_;                   // the faces one after another, and room for more
  uint32_t used_ = 0;                             // the words the faces take
  uint32_t faces_ = 0;                            // the faces kept
  std::vector<std::vector<uint32_t>> bandFaces_;  // the first word of each face a band draws
  std::vector<Collected> collected_;
  std::vector<Mark> marks_;  // in the order they came
};

class ScreenFaceList {
 public:
  // Empties the list for a view of `height` rows cut into bands at `starts`, each band's first
  // row and then the row after the last band (the first band taking the rows above them too,
  // the last those below), with one part.
  void start(const std::vector<int32_t>& starts, int32_t height);
  // The same with every row cut into `bands` bands of nearly equal height.
  void start(uint32_t bands, int32_t height);

  // Empties the list into `count` parts, drawn one after another.
  void useParts(uint32_t count);
  // One more part, empty, drawn after those in use. (Pointers to parts may move.)
  ScreenFacePart& addPart();

  ScreenFacePart& part(uint32_t index) { return parts_[index]; }

  // Keeps the mark for the band of the row, drawn after the faces of the parts before `part`
  // and the faces of `part` that start before the word `words`, and before all others.
  void addMark(uint32_t part, uint32_t words, size_t row, const PointMark& mark) {
    const size_t inside = std::min(row, rowBands_.size() - 1);
    parts_[part].marks_.push_back({rowBands_[inside], words, mark});
  }

  // The first `count` parts are complete, faces and marks: the bands may draw them. Parts
  // become ready in order, while the bands draw those before them; every part is ready unless
  // said otherwise after useParts.
  void partsReady(uint32_t count) { ready_.store(count, std::memory_order_release); }

  uint32_t bands() const {
    return bandStarts_.empty() ? 0 : static_cast<uint32_t>(bandStarts_.size() - 1);
  }

  // The first row of each band, then the height (the rows above and below the view aside).
  const std::vector<int32_t>& bandStarts() const { return bandStarts_; }

  // The rows of a band: the band of the first row also owns every row above the view, that of
  // the last every row below it, so each row has exactly one band.
  BandRows rowsOf(uint32_t band) const;

  // The faces of the parts in use, and how many times the bands draw them in all.
  uint64_t faces() const;
  uint64_t draws() const;

  // Draws the band's faces and marks in order, painting its rows only, each part once it is
  // ready. Returns the seconds it waited for parts.
  double drawBand(uint32_t band) const;

 private:
  friend class ScreenFacePart;

  // The band of the pixel row a position lies in (floored: the conversion sees only positions of
  // at least 0); positions above the view belong to the band of the first row, those below it to
  // that of the last.
  uint32_t bandOfRow(float row) const {
    const float inside = std::min(std::max(row, 0.0f), lastRow_);
    return rowBands_[static_cast<size_t>(inside)];
  }

  std::vector<ScreenFacePart> parts_;  // the first partsUsed_ are the pass's
  uint32_t partsUsed_ = 0;
  std::atomic<uint32_t> ready_ = UINT32_MAX;  // the parts the bands may draw
  std::vector<uint32_t> rowBands_;            // the band of each row of the view
  std::vector<int32_t> bandStarts_;           // the first row of each band, then the height
  float lastRow_ = 0;                         // the last row of the view
};

inline void ScreenFacePart::add(XELK_FaceFunc draw, const Face& face, uint32_t fields) {
  const Vertex* const corners[3] = {face.Vert[0], face.Vert[1], face.Vert[2]};
  const uint32_t at = used_;
  ++faces_;
  used_ += wordsOf(fields);
  if (used_ > words_.size()) words_.resize(std::max<size_t>(used_, 2 * words_.size()));
  uint32_t* w = words_.data() + at;
  w = put(w, draw);
  w = put(w, face.Owner);
  *w++ = fields | uint32_t{face.StencilStep} << 8;
  if (fields & kScreenVolumeWord) w = put(w, face.FaceEdges[0]);
  for (const Vertex* v : corners) {
    w = put(w, v->ScreenX, v->ScreenY);
    if (fields & kScreenDepth) w = put(w, v->CamPos[2]);
    if (fields & kScreenEnv) w = put(w, v->EnvRow, v->EnvCol);
    if (fields & kScreenTex) w = put(w, v->TexRow, v->TexCol);
    if (fields & kScreenLight) w = put(w, v->Light);
  }
  // Every walk paints rows from the top corner's row (floored or later) to the bottom corner's
  // (floored, or earlier): the bands of those two rows and all between. A face with a corner
  // that is no number goes to every band.
  const float ya = corners[0]->ScreenY, yb = corners[1]->ScreenY, yc = corners[2]->ScreenY;
  const float top = std::min(std::min(ya, yb), yc);
  const float bottom = std::max(std::max(ya, yb), yc);
  const bool numbers = !std::isnan(ya) && !std::isnan(yb) && !std::isnan(yc);
  const uint32_t last = numbers ? list_->bandOfRow(bottom) : list_->bands() - 1;
  for (uint32_t band = numbers ? list_->bandOfRow(top) : 0; band <= last; ++band) {
    bandFaces_[band].push_back(at);
  }
}
