// `xelk play` run headless with SDL's dummy video driver and a clock that moves one frame with
// every frame rendered: the frames read back from the window are `xelk render`'s frames, the
// sequence stops on a quit event, and without a display the tool says so; `xelk video play`
// shows every picture of a stream once, in display order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_picture.h"
#include "tests/tools/demo_scene_suite.h"
#include "tests/tools/run_tool.h"
#include "tests/video/streams.h"
#include "tests/video/test_streams.h"

namespace {

using tooltest::Outcome;
using tooltest::runXelk;
using tooltest::TempDir;

class PlayCommand : public tooltest::WithDemoScene<> {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("XELK_TEST_SCRIPTED_CLOCK", "1", 1);
    unsetenv("XELK_TEST_QUIT_AFTER");
    unsetenv("XELK_TEST_KEYS");
  }
  void TearDown() override {
    for (const char* name : {"SDL_VIDEODRIVER", "XELK_TEST_SCRIPTED_CLOCK", "XELK_TEST_CAPTURE",
                             "XELK_TEST_QUIT_AFTER", "XELK_TEST_KEYS"}) {
      unsetenv(name);
    }
  }
  // Plays with the window's frames captured into `dir`; the number of frames captured.
  static size_t play(const TempDir& dir, const std::string& arguments,
                     const std::string& size = "160x120") {
    std::filesystem::create_directory(dir.file("shown"));
    setenv("XELK_TEST_CAPTURE", dir.file("shown/%04d.png").c_str(), 1);
    const Outcome played = runXelk("play " + scene() + " --size " + size + " " + arguments);
    EXPECT_EQ(played.exitCode, 0) << arguments;
    EXPECT_TRUE(played.errorLines.empty()) << played.errorLines.front();
    size_t shown = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(dir.file("shown")))
      ++shown;
    return shown;
  }

  // The `index`th frame captured.
  static PngPicture shown(const TempDir& dir, size_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "shown/%04zu.png", index);
    return readPngOrFail(dir.file(name));
  }

  // The frames captured in `dir` at the indices given are those captured in `plain`.
  static void expectShownAsIn(const TempDir& dir, const TempDir& plain,
                              const std::vector<size_t>& indices) {
    for (size_t i : indices) {
      EXPECT_TRUE(shown(dir, i).samples == shown(plain, i).samples) << "frame " << i;
    }
  }
};

// The pixels as 5-bit channels: an RGB555 window may widen them to 8 bits its own way.
std::vector<uint8_t> fiveBitChannels(const PngPicture& picture) {
  std::vector<uint8_t> channels = picture.rgb();
  for (uint8_t& channel : channels) channel >>= 3;
  return channels;
}

struct PlayedRange {
  const char* model;
  const char* arguments;
  std::vector<uint32_t> frames;  // the frames the window shows, in order
};

TEST_F(PlayCommand, TheWindowShowsTheFramesXelkRenderMakes) {
  const PlayedRange cases[] = {
      {"clut8", "--from 3 --to 7", {3, 4, 5, 6, 7}},
      {"rgb15", "--from 40 --to 43", {40, 41, 42, 43}},
      {"clut8", "--from 20 --to 17 --backward", {20, 19, 18, 17}},
  };
  for (const PlayedRange& range : cases) {
    SCOPED_TRACE(std::string(range.model) + " " + range.arguments);
    TempDir dir;
    const std::string model = std::string(" --model ") + range.model;
    ASSERT_EQ(play(dir, range.arguments + model), range.frames.size());
    for (size_t i = 0; i < range.frames.size(); ++i) {
      const std::string frame = std::to_string(range.frames[i]);
      const std::string rendered = dir.file("render" + frame + ".png");
      ASSERT_EQ(runXelk("render " + scene() + " --size 160x120 --frame " + frame + model + " -o " +
                        rendered)
                    .exitCode,
                0);
      char shown[32];
      std::snprintf(shown, sizeof shown, "%04zu.png", i);
      const PngPicture window = readPngOrFail(dir.file("shown/" + std::string(shown)));
      const PngPicture picture = readPngOrFail(rendered);
      ASSERT_EQ(window.width, 160u);
      ASSERT_EQ(window.height, 120u);
      EXPECT_TRUE(fiveBitChannels(window) == fiveBitChannels(picture)) << "frame " << frame;
      if (range.model == std::string("clut8")) {
        EXPECT_TRUE(window.rgb() == picture.rgb()) << "frame " << frame << ": the palette differs";
      }
    }
  }
}

TEST_F(PlayCommand, AQuitEventStopsThePlayAfterTheFrameShown) {
  for (const char* arguments : {"", "--loop"}) {
    SCOPED_TRACE(arguments);
    TempDir dir;
    setenv("XELK_TEST_QUIT_AFTER", "3", 1);
    EXPECT_EQ(play(dir, arguments), 3u);
  }
}

TEST_F(PlayCommand, LoopingPlaysTheRangeAgain) {
  TempDir dir;
  setenv("XELK_TEST_QUIT_AFTER", "7", 1);
  EXPECT_EQ(play(dir, "--from 0 --to 2 --loop"), 7u);
  // 0 1 2 0 1 2 0: the seventh frame is the first again.
  EXPECT_TRUE(readPngOrFail(dir.file("shown/0006.png")).samples ==
              readPngOrFail(dir.file("shown/0000.png")).samples);
}

// Space pauses on the frame shown, each arrow key then shows the next frame, and Space again goes
// on from the frame shown: no frame is skipped or shown twice. Arrow keys while playing do
// nothing.
TEST_F(PlayCommand, StepsWhilePausedShowTheNextFramesAndPlayGoesOnFromThem) {
  TempDir plain;
  setenv("XELK_TEST_QUIT_AFTER", "8", 1);
  ASSERT_EQ(play(plain, "--from 0 --to 30"), 8u);
  for (const char* keys :
       {"3:Space,3:Right,3:Right,3:Space", "1:Space,1:Left,1:Space,2:Space,2:Space",
        "3:Right,3:Left,5:Space,5:Space", "3:Space,3:Right,3:Right,3:Right,3:Space"}) {
    SCOPED_TRACE(keys);
    TempDir dir;
    setenv("XELK_TEST_KEYS", keys, 1);
    ASSERT_EQ(play(dir, "--from 0 --to 30"), 8u);
    expectShownAsIn(dir, plain, {0, 1, 2, 3, 4, 5, 6, 7});
  }
}

// With the real clock at a thousand frames a second, every render is too late for the next
// frame; paused, only the steps move it: one frame each.
TEST_F(PlayCommand, PausingHoldsTheClock) {
  TempDir plain;
  setenv("XELK_TEST_QUIT_AFTER", "4", 1);
  ASSERT_EQ(play(plain, "--from 10 --to 30"), 4u);
  unsetenv("XELK_TEST_SCRIPTED_CLOCK");
  setenv("XELK_TEST_KEYS", "1:Space,1:Right,1:Right,1:Right", 1);
  TempDir dir;
  ASSERT_EQ(play(dir, "--from 10 --to 30 --fps 1000"), 4u);
  expectShownAsIn(dir, plain, {0, 1, 2, 3});
}

// f fills the screen with the frame, scaled as large as it goes with its aspect kept and black
// bars beside it, and f again gives the window its size back.
TEST_F(PlayCommand, FTogglesFullScreen) {
  TempDir plain;
  setenv("XELK_TEST_QUIT_AFTER", "6", 1);
  ASSERT_EQ(play(plain, "--from 0 --to 30", "160x100"), 6u);
  setenv("XELK_TEST_KEYS", "2:F,4:F", 1);
  TempDir dir;
  ASSERT_EQ(play(dir, "--from 0 --to 30", "160x100"), 6u);
  expectShownAsIn(dir, plain, {0, 1, 4, 5});
  for (size_t i : {2u, 3u}) {
    SCOPED_TRACE(i);
    const PngPicture screen = shown(dir, i);
    const std::vector<uint8_t> frame = shown(plain, i).rgb(), all = screen.rgb();
    ASSERT_GT(screen.width, 160u);
    const double scale = std::min(screen.width / 160.0, screen.height / 100.0);
    const double left = (screen.width - 160 * scale) / 2, top = (screen.height - 100 * scale) / 2;
    ASSERT_GT(top, 1.0);  // the screen's aspect is not the frame's
    size_t differing = 0;
    for (uint32_t y = 0; y < 100; ++y) {
      for (uint32_t x = 0; x < 160; ++x) {
        const size_t at =
            (size_t(top + (y + 0.5) * scale) * screen.width + size_t(left + (x + 0.5) * scale)) * 3;
        for (size_t c = 0; c < 3; ++c) differing += all[at + c] != frame[(y * 160 + x) * 3 + c];
      }
    }
    EXPECT_EQ(differing, 0u);
    for (uint32_t y = 0; y + 1 < top; ++y) {
      for (size_t row : {size_t(y), size_t(screen.height - 1 - y)}) {
        const auto begin = all.begin() + std::ptrdiff_t(row * screen.width * 3);
        EXPECT_TRUE(std::all_of(begin, begin + std::ptrdiff_t(screen.width * 3),
                                [](uint8_t channel) { return channel == 0; }))
            << "row " << row;
      }
    }
  }
}

TEST_F(PlayCommand, WithoutADisplayItSaysSoInOneLine) {
  unsetenv("SDL_VIDEODRIVER");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string savedDisplay = display ? display : "", savedWayland = wayland ? wayland : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const Outcome played = runXelk("play " + scene());
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  if (wayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
  EXPECT_EQ(played.exitCode, 1);
  ASSERT_EQ(played.errorLines.size(), 1u);
  EXPECT_EQ(played.errorLines[0],
            "xelk: " + scene() + ": no display to open a window on (DISPLAY is not set)");
}

}  // namespace

namespace {

// The luminance of an RGB picture as a BT.601 studio-range Y plane, near enough to tell
// pictures of a moving stream apart.
std::vector<double> lumaOf(const std::vector<uint8_t>& rgb) {
  std::vector<double> luma;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    luma.push_back(16 + (0.299 * rgb[i] + 0.587 * rgb[i + 1] + 0.114 * rgb[i + 2]) * 219 / 255);
  }
  return luma;
}

double meanDifference(const std::vector<double>& luma, const xelk::test::RawPicture& picture) {
  double sum = 0;
  for (size_t i = 0; i < luma.size(); ++i) sum += std::abs(luma[i] - picture[i]);
  return sum / double(luma.size());
}

// With or without pausing and stepping on the way.
TEST(VideoPlayCommand, ShowsEveryPictureOnceInDisplayOrder) {
  const std::string stream = xelk::test::makeStream(xelk::test::kAspOneBFrame);
  const std::vector<xelk::test::RawPicture> pictures = xelk::test::ffmpegDecode(stream);
  for (const char* keys : {"", "2:Space,3:Right,4:Right,5:Space", "2:Right,2:Left"}) {
    SCOPED_TRACE(keys);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("XELK_TEST_SCRIPTED_CLOCK", "1", 1);
    setenv("XELK_TEST_KEYS", keys, 1);
    TempDir dir;
    std::filesystem::create_directory(dir.file("shown"));
    setenv("XELK_TEST_CAPTURE", dir.file("shown/%04d.png").c_str(), 1);
    const Outcome played = runXelk("video play " + stream);
    for (const char* name :
         {"SDL_VIDEODRIVER", "XELK_TEST_SCRIPTED_CLOCK", "XELK_TEST_CAPTURE", "XELK_TEST_KEYS"})
      unsetenv(name);
    ASSERT_EQ(played.exitCode, 0);
    EXPECT_TRUE(played.errorLines.empty());

    const std::vector<std::string> shown = [&] {
      std::vector<std::string> paths;
      for (const auto& entry : std::filesystem::directory_iterator(dir.file("shown")))
        paths.push_back(entry.path());
      std::sort(paths.begin(), paths.end());
      return paths;
    }();
    ASSERT_EQ(shown.size(), pictures.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      const std::vector<double> luma = lumaOf(readPngOrFail(shown[i]).rgb());
      size_t nearest = 0;
      for (size_t j = 1; j < pictures.size(); ++j) {
        if (meanDifference(luma, pictures[j]) < meanDifference(luma, pictures[nearest]))
          nearest = j;
      }
      EXPECT_EQ(nearest, i) << "the window's picture " << i;
    }
  }
}

}  // namespace
