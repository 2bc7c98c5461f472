// SPDX-License-Identifier: GPL-2.0-or-later
// `xelk video play`: the video module's pictures shown in a window at the file's frame rate,
// its planes handed to a YUV texture as they are. Refused frames repeat the picture before them,
// as in `xelk video decode`.
//
// XELK_TEST_SCRIPTED_CLOCK (for tests only): when set, each picture is due at once.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/command_error.h"
#include "toolkit/window.h"
#include "tools/xelk/command.h"
#include "tools/xelk/stream_decoder.h"

namespace xelk::tools {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRateWithoutHeader = 25;

struct VideoPlayOptions {
  std::string input;
  int level = 0;
  bool grey = false;
};

// When each picture is due, with the keys of the window: paused, the next picture is due when
// a step is asked for.
class PictureClock {
 public:
  PictureClock(Window& window, double rate)
      : window_(window),
        interval_(
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / rate))),
        scripted_(std::getenv("XELK_TEST_SCRIPTED_CLOCK") != nullptr) {}

  // Waits until the next picture is due; false when the window asks to stop.
  bool waitTurn() {
    for (;;) {
      const Clock::time_point now = Clock::now();
      if (!paused_ && (scripted_ || now >= due_)) {
        due_ = std::max(due_ + interval_, now);  // late pictures are shown at once, not skipped
        if (std::optional<PlayerInput> input = window_.nextInput(0)) take(*input);
        return !stopped_;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due_ - now).count();
      const uint32_t wait = paused_ ? 100 : uint32_t(std::max<int64_t>(left, 1));
      if (std::optional<PlayerInput> input = window_.nextInput(wait)) {
        take(*input);
        if (stopped_) return false;
        if (paused_ && *input == PlayerInput::step) return true;
      }
    }
  }

  bool paused() const { return paused_; }

 private:
  void take(PlayerInput input) {
    if (input == PlayerInput::quit) stopped_ = true;
    if (input == PlayerInput::pause) {
      paused_ = !paused_;
      due_ = Clock::now();
    }
  }

  Window& window_;
  const Clock::duration interval_;
  const bool scripted_;
  Clock::time_point due_ = Clock::now();
  bool paused_ = false, stopped_ = false;
};

int playVideo(const VideoPlayOptions& options) {
  std::unique_ptr<VideoSource> source = openSource(options.input);
  checkSize(options.input, *source);
  std::vector<uint8_t> frame;
  bool more = source->nextFrame(frame);
  if (!more) throw CommandError(options.input, "holds no video frames");
  StreamDecoder decoder(options.input, *source, options.level, options.grey);
  Window window(options.input, uint32_t(source->width()), uint32_t(source->height()),
                WindowPixels::yuv420);
  const double rate = source->rateNumerator() > 0 && source->rateDenominator() > 0
                          ? double(source->rateNumerator()) / source->rateDenominator()
                          : kRateWithoutHeader;
  PictureClock clock(window, rate);
  uint64_t shown = 0;
  const auto show = [&] {
    if (!clock.waitTurn()) return false;
    const divx_picture& picture = decoder.picture();
    const uint8_t* const planes[3] = {picture.y_plane, picture.u_plane, picture.v_plane};
    const uint32_t pitches[3] = {picture.y_stride, picture.uv_stride, picture.uv_stride};
    window.showYuv(planes, pitches);
    window.setTitle("xelk video play " + options.input + " - picture " + std::to_string(shown++) +
                    (clock.paused() ? " - paused" : ""));
    return true;
  };
  for (; more; more = source->nextFrame(frame)) {
    // A picture held back for display order comes with a later call.
    if (decoder.decode(frame) != kDivxDelayed && !show()) return 0;
  }
  while (decoder.nextHeldBack()) {
    if (!show()) return 0;
  }
  return 0;
}

}  // namespace

void addVideoPlayCommand(CLI::App& video, CommandAction& action) {
  auto options = std::make_shared<VideoPlayOptions>();
  CLI::App* play = video.add_subcommand("play", "show a video file's pictures in a window");
  play->add_option("INPUT", options->input, "the video file")->required();
  play->add_option("--pp", options->level, "post-processing level 0..100 (0 off)")
      ->check(CLI::Range(0, 100));
  play->add_flag("--grey", options->grey, "decode luminance only");
  play->footer(
      "Keys: Space pauses, the arrow keys step a picture while paused, f full screen, "
      "Esc or q quits.");
  play->callback([options, &action] {
    action = {options->input, [options] { return playVideo(*options); }};
  });
}

}  // namespace xelk::tools
