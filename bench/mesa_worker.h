// Mesa's side of the frame benchmark in a child process, drawn frame by frame in lockstep with
// ours: llvmpipe takes its thread count from LP_NUM_THREADS once, when a process makes its first
// context, so each thread count needs a process of its own. The parent sends one command per
// line over a pipe and waits for the child's one-line answer, so no two frames overlap.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/frame_workload.h"

namespace framebench {

class MesaWorker {
 public:
  // Forks the child, llvmpipe on `threads` threads. Fork before this process starts threads.
  explicit MesaWorker(int threads);
  ~MesaWorker();
  MesaWorker(const MesaWorker&) = delete;
  MesaWorker& operator=(const MesaWorker&) = delete;

  int threads() const { return threads_; }
  // The renderer's name, or empty when the child could not make a context.
  const std::string& renderer() const { return renderer_; }
  // The colour attachment of the case loaded last, e.g. "GL_R8"; empty when it failed.
  const std::string& target() const { return target_; }

  // Makes the case's frame in the child; false when Mesa cannot draw it.
  bool load(Model model, Variant variant, uint32_t width, uint32_t height, uint32_t cell);
  // One frame, its milliseconds as the child timed them (draw and glFinish).
  double drawMs();
  // One frame in an occlusion query: the pixels Mesa wrote.
  uint64_t writtenPixels();

 private:
  std::string ask(const std::string& command);

  int threads_;
  pid_t child_ = -1;
  std::FILE* commands_ = nullptr;
  std::FILE* answers_ = nullptr;
  std::string renderer_;
  std::string target_;
};

}  // namespace framebench
