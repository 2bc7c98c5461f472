/*
 * Runs one renderer in a forked child and lets the parent drive it through two pipes, one for
 * commands and one for answers. The parent's calls go through ask, which sends a line and blocks
 * until a line comes back; the child's serve loop keeps one frame object and acts on it. A load
 * must succeed before draw, count or sum can work, because these need that frame. The first
 * successful load is answered with two lines, and both ends must agree on this or later answers
 * fall out of step.
 */
#include "bench/frame_worker.h"

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/engine_frame.h"
#include "bench/mesa_frame.h"
#include "raster/simd/span_path.h"
#include "xelk/render.h"

namespace framebench {

namespace {

// Returns an empty string at end of input, which callers treat as the other side being gone. A
// line must fit in 511 characters with its newline, since the rest of a longer one would be read
// as the next line.
std::string readLine(std::FILE* in) {
  char line[512];
  if (std::fgets(line, sizeof line, in) == nullptr) return {};
  return std::string(line, std::strcspn(line, "\n"));
}

// The child: answers every command with one line until "quit" or the end of its input. The
// answer to the first case made is preceded by a line describing the side.
template <class Frame>
[[noreturn]] void serve(std::FILE* in, std::FILE* out,
                        const std::function<std::string()>& describe) {
  std::unique_ptr<Frame> frame;
  bool described = false;
  for (std::string command = readLine(in); !command.empty() && command != "quit";
       command = readLine(in)) {
    int model = 0, variant = 0;
    unsigned width = 0, height = 0, cell = 0;
    if (std::sscanf(command.c_str(), "load %d %d %u %u %u", &model, &variant, &width, &height,
                    &cell) == 5) {
      // The old frame goes before the new one is made, so the two never exist together, and a
      // failed load leaves no frame for draw to use.
      frame.reset();
      try {
        frame = std::make_unique<Frame>(makeWorkload(width, height, cell), Model(model),
                                        Variant(variant));
        // Sent only once a frame exists, so a failed first load leaves the description for a later
        // one.
        if (!described) std::fprintf(out, "side %s\n", describe().c_str());
        described = true;
        std::fprintf(out, "ok %s\n", frame->target().c_str());
      } catch (const std::exception& e) {
        std::fprintf(out, "fail %s\n", e.what());
      }
    } else if (command == "draw" && frame) {
      const auto before = std::chrono::steady_clock::now();
      frame->draw();
      std::fprintf(
          out, "%.6f\n",
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before)
              .count());
    } else if (command == "count" && frame) {
      std::fprintf(out, "%llu\n", static_cast<unsigned long long>(frame->writtenPixels()));
    } else if constexpr (requires { frame->viewChecksum(); }) {
      // Compiled only for a Frame that has viewChecksum, and then it must answer unknown commands
      // too, because the last branch is dropped. For other types "sum" reaches that last branch
      // and is answered "fail sum".
      if (command == "sum" && frame) {
        std::fprintf(out, "sum %llu\n", static_cast<unsigned long long>(frame->viewChecksum()));
      } else {
        std::fprintf(out, "fail %s\n", command.c_str());
      }
    } else {
      std::fprintf(out, "fail %s\n", command.c_str());
    }
    // A pipe stream is fully buffered: without the flush the parent would wait for an answer while
    // the child waits for a command.
    std::fflush(out);
  }
  // Leaves without running exit handlers or static destructors, which the child inherited from the
  // parent.
  std::_Exit(0);
}

[[noreturn]] void serveOurs(std::FILE* in, std::FILE* out, int threads) {
  const uint32_t running = XELK_SetRenderThreads(static_cast<uint32_t>(threads));
  serve<EngineFrame>(in, out, [running] {
    return std::to_string(running) + " render threads, span loops " +
           std::string(spanPathName(activeSpanPath()));
  });
}

[[noreturn]] void serveLlvmpipe(std::FILE* in, std::FILE* out, int threads) {
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
  serve<MesaFrame>(in, out, mesaRenderer);
}

}  // namespace

// When a pipe or the fork fails, the streams stay null, so ask returns nothing and load returns
// false.
FrameWorker::FrameWorker(Renderer renderer, int threads) : renderer_(renderer), threads_(threads) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0) return;
  if (pipe(fromChild) != 0) {
    close(toChild[0]), close(toChild[1]);
    return;
  }
  // Empties pending output first, so that the child does not inherit a copy of it.
  std::fflush(nullptr);
  child_ = fork();
  if (child_ == 0) {
    close(toChild[1]), close(fromChild[0]);
    std::FILE* in = fdopen(toChild[0], "r");
    std::FILE* out = fdopen(fromChild[1], "w");
    // serveOurs does not return, so the next line is reached only for llvmpipe.
    if (renderer == Renderer::Ours) serveOurs(in, out, threads);
    serveLlvmpipe(in, out, threads);
  }
  // With this copy of the answer pipe's write end closed, a child that dies gives readLine an end
  // of input instead of a wait without end.
  close(toChild[0]), close(fromChild[1]);
  if (child_ < 0) {
    close(toChild[1]), close(fromChild[0]);
    return;
  }
  commands_ = fdopen(toChild[1], "w");
  answers_ = fdopen(fromChild[0], "r");
}

FrameWorker::~FrameWorker() {
  if (commands_ != nullptr) {
    // Workers forked later inherit this pipe's write end, so closing it may not end the child's
    // input; the quit line does.
    std::fputs("quit\n", commands_);
    std::fclose(commands_);
  }
  if (answers_ != nullptr) std::fclose(answers_);
  if (child_ > 0) waitpid(child_, nullptr, 0);
}

std::string FrameWorker::ask(const std::string& command) {
  if (commands_ == nullptr) return {};
  std::fprintf(commands_, "%s\n", command.c_str());
  std::fflush(commands_);
  return readLine(answers_);
}

bool FrameWorker::load(Model model, Variant variant, uint32_t width, uint32_t height,
                       uint32_t cell) {
  char command[128];
  std::snprintf(command, sizeof command, "load %d %d %u %u %u", int(model), int(variant), width,
                height, cell);
  std::string answer = ask(command);
  // For example "side 4 render threads, ..." followed by "ok 8-bit view": the first gives the
  // description, the second the target.
  if (answer.rfind("side ", 0) == 0) {
    description_ = answer.substr(5);
    answer = readLine(answers_);
  }
  target_ = answer.rfind("ok ", 0) == 0 ? answer.substr(3) : std::string();
  return !target_.empty();
}

double FrameWorker::drawMs() {
  // A child that stopped answers nothing: fail the run rather than report a frame of 0 ms.
  const std::string answer = ask("draw");
  char* end = nullptr;
  const double ms = std::strtod(answer.c_str(), &end);
  // An answer such as "fail draw" has no leading number, so end stays at its start; the negated
  // comparison also rejects NaN.
  if (answer.empty() || end == answer.c_str() || !(ms >= 0)) {
    throw std::runtime_error(description_ + ": no frame time from the worker (\"" + answer +
                             "\")");
  }
  return ms;
}

// An empty or "fail" answer reads as 0 pixels.
uint64_t FrameWorker::writtenPixels() { return std::strtoull(ask("count").c_str(), nullptr, 10); }

std::optional<uint64_t> FrameWorker::viewChecksum() {
  // The prefix tells a checksum of 0 from a failure.
  const std::string answer = ask("sum");
  if (answer.rfind("sum ", 0) != 0) return std::nullopt;
  return std::strtoull(answer.c_str() + 4, nullptr, 10);
}

}  // namespace framebench
