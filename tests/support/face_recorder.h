// A test rasterizer: while a FaceRecorder lives, every cell of both dispatch tables records the
// faces it is given (with copies of their corners, since fan records live on the caller's stack)
// instead of drawing them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "xelk/color_model.h"
#include "xelk/face_raster.h"

struct RecordedFace {
  uint32_t model;
  uint32_t index;  // the render type mask of the cell
  Entity* owner;
  uint8_t stencilStep;
  Edge* firstEdgeWord;  // carries a volume face's slice offset
  std::array<Vertex, 3> corners;
};

class FaceRecorder {
 public:
  FaceRecorder() : savedCLUT8_(XELK_RCLUT8FFuncTable), savedRGB15_(XELK_RRGB15FFuncTable) {
    current_ = this;
    install(std::make_index_sequence<XELK_RenderTypeCount>{});
  }
  ~FaceRecorder() {
    XELK_RCLUT8FFuncTable = savedCLUT8_;
    XELK_RRGB15FFuncTable = savedRGB15_;
    current_ = nullptr;
  }
  FaceRecorder(const FaceRecorder&) = delete;
  FaceRecorder& operator=(const FaceRecorder&) = delete;

  const std::vector<RecordedFace>& faces() const { return faces_; }
  void clear() { faces_.clear(); }

 private:
  template <uint32_t Model, uint32_t Index>
  static void record(Face* face) {
    RecordedFace r{Model, Index, face->Owner, face->StencilStep, face->FaceEdges[0], {}};
    for (int i = 0; i < 3; ++i) r.corners[i] = *face->Vert[i];
    current_->faces_.push_back(r);
  }

  template <size_t... I>
  static void install(std::index_sequence<I...>) {
    ((XELK_RCLUT8FFuncTable[I] = &record<XELK_CLUT8, I>), ...);
    ((XELK_RRGB15FFuncTable[I] = &record<XELK_RGB15, I>), ...);
  }

  static inline FaceRecorder* current_ = nullptr;
  std::array<XELK_FaceFunc, XELK_RenderTypeCount> savedCLUT8_;
  std::array<XELK_FaceFunc, XELK_RenderTypeCount> savedRGB15_;
  std::vector<RecordedFace> faces_;
};
