// Our side of the frame benchmark: the workload's triangles as engine faces, drawn one by one
// through XELK_RenderFace2 into an 8-bit view with the CLUT8 rasterizers or a 16-bit view with
// the RGB15 ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "bench/frame_workload.h"

namespace framebench {

class EngineFrame {
 public:
  EngineFrame(const Workload& workload, Model model, Variant variant);
  ~EngineFrame();
  EngineFrame(const EngineFrame&) = delete;
  EngineFrame& operator=(const EngineFrame&) = delete;

  void draw();
  // The pixels one frame writes (bench/pixel_writes.h).
  uint64_t writtenPixels();

 private:
  struct Records;
  void bindView();
  std::unique_ptr<Records> records_;
};

}  // namespace framebench
