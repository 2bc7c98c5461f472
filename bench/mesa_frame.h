// Mesa's side of the frame benchmark: the workload's screen-space triangles drawn with OSMesa
// into a framebuffer object of the pixel size ours writes (one 8-bit channel for the CLUT8 rows,
// 16-bit colour for the RGB15 ones), depth test off, from vertex buffers made once; OSMesa's own
// buffer is a single pixel that no frame touches. Which Gallium driver and how many threads it
// uses is fixed by the environment (GALLIUM_DRIVER, LP_NUM_THREADS) when the first context is
// made, so each configuration runs in a process of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bench/frame_workload.h"

namespace framebench {

class MesaFrame {
 public:
  MesaFrame(const Workload& workload, Model model, Variant variant);
  ~MesaFrame();
  MesaFrame(const MesaFrame&) = delete;
  MesaFrame& operator=(const MesaFrame&) = delete;

  // Draws the three layers and waits until the pixels are in the framebuffer object.
  void draw();
  // One frame drawn inside a GL_SAMPLES_PASSED query: the pixels it wrote.
  uint64_t writtenPixels();
  // The colour attachment's format, e.g. "GL_R8".
  const std::string& target() const;

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// The renderer of the current context.
std::string mesaRenderer();

}  // namespace framebench
