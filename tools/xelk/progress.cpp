/*
 * Draws a one-line progress report on standard error and parses picture sizes. frame() notes the
 * frame and its start time and draws the line, show() redraws it with the time elapsed since then,
 * and finish(), which the destructor also calls, ends it with a newline.
 */
#include "tools/xelk/progress.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>

namespace xelk::tools {

namespace {

constexpr uint32_t kLargestSide = 8192;

bool parseSide(const char* first, const char* last, uint32_t& side) {
  const auto [end, error] = std::from_chars(first, last, side);
  // from_chars stops at the first non-digit, so "640x480x2" fails here: its second side "480x2"
  // ends before last.
  return first != last && error == std::errc() && end == last && side != 0 && side <= kLargestSide;
}

}  // namespace

Progress::Progress(std::string command, uint32_t frames)
    : command_(std::move(command)), frames_(frames), shown_(isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() { finish(); }

void Progress::finish() {
  if (shown_ && drawn_) std::fprintf(stderr, "\n");
  // Cleared so that the destructor prints no second newline after an explicit finish().
  drawn_ = false;
}

void Progress::frame(uint32_t index, uint32_t number) {
  index_ = index;
  number_ = number;
  started_ = std::chrono::steady_clock::now();
  show();
}

void Progress::show() {
  if (!shown_) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  std::fprintf(stderr, "\r%s: frame %u (%u of %u), %.1f s", command_.c_str(), number_, index_ + 1,
               frames_, seconds);
  std::fflush(stderr);
  drawn_ = true;
}

bool parseSize(const std::string& text, uint32_t& width, uint32_t& height) {
  const size_t cross = text.find('x');
  if (cross == std::string::npos) return false;
  const char* begin = text.data();
  uint32_t w = 0, h = 0;
  if (!parseSide(begin, begin + cross, w) || !parseSide(begin + cross + 1, begin + text.size(), h))
    return false;
  width = w, height = h;
  return true;
}

}  // namespace xelk::tools
