// Our side of the frame benchmark: the workload's triangles as engine faces in a depth list,
// drawn into an 8-bit view with the CLUT8 rasterizers or a 16-bit view with the RGB15 ones, on
// the render threads the engine has (XELK_SetRenderThreads) as XELK_RenderScene draws its main
// pass: on one thread each face goes to XELK_RenderFace2 at once; on more, the threads set up
// stretches of the list and then paint the view in bands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/frame_workload.h"

namespace framebench {

class EngineFrame {
 public:
  EngineFrame(const Workload& workload, Model model, Variant variant);
  ~EngineFrame();
  EngineFrame(const EngineFrame&) = delete;
  EngineFrame& operator=(const EngineFrame&) = delete;

  void draw();
  // The pixels one frame writes (bench/pixel_writes.h), drawn face by face on this thread.
  uint64_t writtenPixels();
  // A checksum of the view after one frame drawn into it cleared, to tell that frames drawn on
  // different thread counts are the same picture.
  uint64_t viewChecksum();
  // The view drawn into: "8-bit view" or "16-bit view".
  std::string target() const;

 private:
  struct Records;
  void bindView();
  std::unique_ptr<Records> records_;
};

}  // namespace framebench
