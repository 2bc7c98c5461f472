// Mesa's side of the frame benchmark: the workload's screen-space triangles drawn with OSMesa
// into an RGBA buffer, depth test off, from vertex buffers made once. Which Gallium driver and
// how many threads it uses is fixed by the environment (GALLIUM_DRIVER, LP_NUM_THREADS) when the
// first context is made, so each configuration runs in a process of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "bench/frame_workload.h"

namespace framebench {

class MesaFrame {
 public:
  MesaFrame(const Workload& workload, Variant variant);
  ~MesaFrame();
  MesaFrame(const MesaFrame&) = delete;
  MesaFrame& operator=(const MesaFrame&) = delete;

  // Draws the three layers and waits until the pixels are in the buffer.
  void draw();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace framebench
