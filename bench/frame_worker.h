// A side of the frame benchmark in a child process, drawn frame by frame in lockstep with the
// others: llvmpipe takes its thread count from LP_NUM_THREADS once, when a process makes its
// first context, and ours keeps its render threads and the storage of their faces for one
// count, so each side and thread count has a process of its own. The parent sends one command
// per line over a pipe and waits for the child's one-line answer, so no two frames overlap.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "bench/frame_workload.h"

namespace framebench {

enum class Renderer { Ours, Llvmpipe };

class FrameWorker {
 public:
  // Forks the child, `renderer` on `threads` threads. Fork before this process starts threads.
  FrameWorker(Renderer renderer, int threads);
  ~FrameWorker();
  FrameWorker(const FrameWorker&) = delete;
  FrameWorker& operator=(const FrameWorker&) = delete;

  Renderer renderer() const { return renderer_; }
  int threads() const { return threads_; }
  // What draws in the child (llvmpipe's renderer string; ours: its threads and span loops), or
  // empty when the child could not start drawing.
  const std::string& description() const { return description_; }
  // The view of the case loaded last, e.g. "GL_R8"; empty when it failed.
  const std::string& target() const { return target_; }

  // Makes the case's frame in the child; false when the side cannot draw it.
  bool load(Model model, Variant variant, uint32_t width, uint32_t height, uint32_t cell);
  // One frame, its milliseconds as the child timed them (for llvmpipe: draw and glFinish).
  double drawMs();
  // The pixels one frame writes, counted as the side counts them.
  uint64_t writtenPixels();
  // Ours: the checksum of a frame drawn into a cleared view (EngineFrame::viewChecksum);
  // nothing from llvmpipe.
  std::optional<uint64_t> viewChecksum();

 private:
  std::string ask(const std::string& command);

  Renderer renderer_;
  int threads_;
  pid_t child_ = -1;
  std::FILE* commands_ = nullptr;
  std::FILE* answers_ = nullptr;
  std::string description_;
  std::string target_;
};

}  // namespace framebench
