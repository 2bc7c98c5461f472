/*
 * Runs the Mesa frames in a forked child and talks to it over two pipes, one line per command and
 * one per answer. The parent's load, draw and count requests go through a helper that writes,
 * flushes and then blocks on the reply. The child keeps one frame at a time, which a load replaces
 * and the other commands use. The first successful load answers with an extra line naming the
 * renderer, and both sides must agree on that or later answers would be read one line late.
 */
#include "bench/mesa_worker.h"

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/mesa_frame.h"

namespace framebench {

namespace {

// An empty result stands for the end of input, and equally for a blank line. The newline is cut
// off.
std::string readLine(std::FILE* in) {
  char line[512];
  if (std::fgets(line, sizeof line, in) == nullptr) return {};
  return std::string(line, std::strcspn(line, "\n"));
}

// The child: answers every command with one line until "quit" or the end of its input.
[[noreturn]] void serve(std::FILE* in, std::FILE* out) {
  std::unique_ptr<MesaFrame> frame;
  bool named = false;
  for (std::string command = readLine(in); !command.empty() && command != "quit";
       command = readLine(in)) {
    int model = 0, variant = 0;
    unsigned width = 0, height = 0, cell = 0;
    if (std::sscanf(command.c_str(), "load %d %d %u %u %u", &model, &variant, &width, &height,
                    &cell) == 5) {
      // The old frame must go before the new one is built: its destructor makes GL calls on the
      // current context, which the new constructor would have changed.
      frame.reset();
      try {
        frame = std::make_unique<MesaFrame>(makeWorkload(width, height, cell), Model(model),
                                            Variant(variant));
        if (!named) std::fprintf(out, "renderer %s\n", mesaRenderer().c_str());
        named = true;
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
    } else {
      std::fprintf(out, "fail %s\n", command.c_str());
    }
    // A stream on a pipe is buffered in full, so without this flush the parent would wait for an
    // answer still held here.
    std::fflush(out);
  }
  // Leaves without running the exit handlers and static destructors copied from the parent by the
  // fork.
  std::_Exit(0);
}

}  // namespace

MesaWorker::MesaWorker(int threads) : threads_(threads) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0) return;
  if (pipe(fromChild) != 0) {
    close(toChild[0]), close(toChild[1]);
    return;
  }
  // Empties the output buffers first, since the fork would otherwise copy pending text into the
  // child.
  std::fflush(nullptr);
  child_ = fork();
  if (child_ == 0) {
    // If the child kept its copy of the command pipe's write end, it would not see the end of
    // input when the parent closes its own.
    close(toChild[1]), close(fromChild[0]);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    serve(fdopen(toChild[0], "r"), fdopen(fromChild[1], "w"));
  }
  close(toChild[0]), close(fromChild[1]);
  if (child_ < 0) {
    close(toChild[1]), close(fromChild[0]);
    return;
  }
  commands_ = fdopen(toChild[1], "w");
  answers_ = fdopen(fromChild[0], "r");
}

MesaWorker::~MesaWorker() {
  if (commands_ != nullptr) {
    std::fputs("quit\n", commands_);
    std::fclose(commands_);
  }
  if (answers_ != nullptr) std::fclose(answers_);
  if (child_ > 0) waitpid(child_, nullptr, 0);
}

std::string MesaWorker::ask(const std::string& command) {
  // With no child the answer is empty, which makes load return false and the two measurements 0.
  if (commands_ == nullptr) return {};
  std::fprintf(commands_, "%s\n", command.c_str());
  std::fflush(commands_);
  return readLine(answers_);
}

bool MesaWorker::load(Model model, Variant variant, uint32_t width, uint32_t height,
                      uint32_t cell) {
  char command[128];
  std::snprintf(command, sizeof command, "load %d %d %u %u %u", int(model), int(variant), width,
                height, cell);
  std::string answer = ask(command);
  // The prefix is 9 characters long; the real answer to the load is on the line after it.
  if (answer.rfind("renderer ", 0) == 0) {
    renderer_ = answer.substr(9);
    answer = readLine(answers_);
  }
  target_ = answer.rfind("ok ", 0) == 0 ? answer.substr(3) : std::string();
  return !target_.empty();
}

double MesaWorker::drawMs() { return std::atof(ask("draw").c_str()); }

uint64_t MesaWorker::writtenPixels() { return std::strtoull(ask("count").c_str(), nullptr, 10); }

}  // namespace framebench
