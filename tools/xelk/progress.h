// On a terminal: which frame of a series is being drawn and how long its render call has run,
// on one line that is redrawn; nothing when standard error is not a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace xelk::tools {

class Progress {
 public:
  Progress(std::string command, uint32_t frames);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Starts the line of the frame shown as `number` (the index-th of the series, from 0).
  void frame(uint32_t index, uint32_t number);
  void show();
  // Ends the line, so that what follows starts on a line of its own.
  void finish();

 private:
  std::string command_;
  uint32_t frames_;
  bool shown_;
  bool drawn_ = false;
  uint32_t index_ = 0;
  uint32_t number_ = 0;
  std::chrono::steady_clock::time_point started_;
};

// "WxH" with both sides 1 .. 8192 (digits only; a number too large for 32 bits is refused).
bool parseSize(const std::string& text, uint32_t& width, uint32_t& height);

}  // namespace xelk::tools
