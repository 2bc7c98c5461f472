// Videos written by `xelk render --frames` and `xelk demo --frames`, read back with the ffmpeg
// tools: ffprobe finds every frame at the size and rate asked for, and each frame is the PNG
// picture the same command writes of it: within 35 dB of luma PSNR for H.264 and MPEG-4 (4:2:0
// chroma loses more of the sharp colour edges, so luma is what is compared), exactly for GIF of
// CLUT8 frames (and near for RGB15 frames of more colours than a GIF has pens), and for Y4M
// exactly ffmpeg's own BT.601 conversion of the picture's RGB. A write that fails leaves no
// file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_picture.h"
#include "tests/tools/demo_scene_suite.h"
#include "tests/tools/run_tool.h"

namespace {

using tooltest::Outcome;
using tooltest::outputOf;
using tooltest::runXelk;
using tooltest::TempDir;

constexpr uint32_t kWidth = 160, kHeight = 120;

// The frames of a video decoded by ffmpeg into `pixelFormat`, each its bytes.
std::vector<std::string> decodedFrames(const std::string& video, const char* pixelFormat,
                                       size_t frameBytes) {
  const std::string bytes =
      outputOf("ffmpeg -v error -i " + video + " -f rawvideo -pix_fmt " + pixelFormat + " -");
  std::vector<std::string> frames;
  for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes)
    frames.push_back(bytes.substr(at, frameBytes));
  EXPECT_EQ(bytes.size() % frameBytes, 0u) << video;
  return frames;
}

// The PNG pictures in a folder, in the order of their names.
std::vector<std::string> picturesIn(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The PSNR of a decoded luma plane against the picture's BT.601 studio-range luma.
double lumaPsnr(const std::string& plane, const std::vector<uint8_t>& rgb) {
  double squares = 0;
  for (size_t i = 0; i < plane.size(); ++i) {
    const double luma =
        16 + (0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2]) * 219 / 255;
    const double difference = uint8_t(plane[i]) - luma;
    squares += difference * difference;
  }
  return 10 * std::log10(255.0 * 255.0 / (squares / double(plane.size())));
}

enum class Fidelity { luma35, exactRgb, exactYuv444 };

struct VideoCase {
  const char* command;  // with SCENE for the demo's scene file, before -o; five frames
  const char* extension;
  const char* codec;  // as ffprobe names it; "h264" or "mpeg4" for either encoder
  Fidelity fidelity;
};

void PrintTo(const VideoCase& video, std::ostream* out) {
  *out << video.command << " -o " << video.extension;
}

class RenderVideo : public tooltest::WithDemoScene<testing::TestWithParam<VideoCase>> {
 protected:
  static std::string withScene(const std::string& command) {
    std::string text = command;
    if (const size_t at = text.find("SCENE"); at != std::string::npos) text.replace(at, 5, scene());
    return text;
  }
};

TEST_P(RenderVideo, HoldsEveryFrameOfThePicturesTheCommandWrites) {
  const VideoCase& video = GetParam();
  const std::string command = withScene(video.command) + " --size 160x120 ";
  TempDir dir;
  std::filesystem::create_directory(dir.file("video"));
  std::filesystem::create_directory(dir.file("pictures"));
  const std::string path = dir.file("video/out" + std::string(video.extension));
  const Outcome written = runXelk(command + "--fps 10 -o " + path);
  ASSERT_EQ(written.exitCode, 0) << (written.errorLines.empty() ? "" : written.errorLines[0]);
  EXPECT_TRUE(written.errorLines.empty());
  EXPECT_EQ(written.out, path + "\n");
  EXPECT_EQ(filesIn(dir.file("video")),
            std::vector<std::string>{"out" + std::string(video.extension)});
  ASSERT_EQ(runXelk(command + "-o " + dir.file("pictures/%04d.png")).exitCode, 0);

  const std::string probe = outputOf(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of default=nw=1 " +
      path);
  const std::string codec =
      std::string(video.codec) == "h264" && probe.find("codec_name=mpeg4") != std::string::npos
          ? "mpeg4"
          : video.codec;
  EXPECT_EQ(probe, "codec_name=" + codec +
                       "\nwidth=160\nheight=120\nr_frame_rate=10/1\nnb_read_frames=5\n");

  const std::vector<std::string> pictures = picturesIn(dir.file("pictures"));
  ASSERT_EQ(pictures.size(), 5u);
  const size_t pixels = size_t(kWidth) * kHeight;
  std::vector<std::string> frames;
  switch (video.fidelity) {
    case Fidelity::luma35:
      frames = decodedFrames(path, "yuv420p", pixels * 3 / 2);
      break;
    case Fidelity::exactRgb:
      frames = decodedFrames(path, "rgb24", pixels * 3);
      break;
    case Fidelity::exactYuv444:
      frames = decodedFrames(path, "yuv444p", pixels * 3);
      break;
  }
  ASSERT_EQ(frames.size(), pictures.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(pictures[i]);
    const PngPicture picture = readPngOrFail(pictures[i]);
    const std::vector<uint8_t> rgb = picture.rgb();
    switch (video.fidelity) {
      case Fidelity::luma35:
        EXPECT_GT(lumaPsnr(frames[i].substr(0, pixels), rgb), 35.0);
        break;
      case Fidelity::exactRgb:
        EXPECT_TRUE(frames[i] == std::string(rgb.begin(), rgb.end()));
        break;
      case Fidelity::exactYuv444:
        EXPECT_TRUE(frames[i] == outputOf("ffmpeg -v error -i " + pictures[i] +
                                          " -vf format=rgb24,format=yuv444p -f rawvideo -"));
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RenderVideo,
    testing::Values(
        VideoCase{"render SCENE --frames 3:7", ".mp4", "h264", Fidelity::luma35},
        VideoCase{"render SCENE --frames 3:7 --model rgb15", ".MKV", "h264", Fidelity::luma35},
        VideoCase{"render SCENE --frames 3:7", ".gif", "gif", Fidelity::exactRgb},
        VideoCase{"render SCENE --frames 3:7 --model rgb15", ".y4m", "rawvideo",
                  Fidelity::exactYuv444},
        VideoCase{"render SCENE --frames 3:7", ".y4m", "rawvideo", Fidelity::exactYuv444},
        VideoCase{"demo --frames 5 --model rgb15", ".mp4", "h264", Fidelity::luma35},
        VideoCase{"demo --frames 5", ".mkv", "h264", Fidelity::luma35},
        // More colours than pens: a palette fitted to the first frame.
        VideoCase{"demo --frames 5 --model rgb15", ".gif", "gif", Fidelity::luma35}));

// A file that grows past the limit the process may write fails the write: the tool ends with
// one line and exit 1, leaves no part of the video, and an earlier file of that name stays.
TEST_F(RenderVideo, AWriteThatFailsLeavesNoVideoAndKeepsTheFileBefore) {
  TempDir dir;
  const std::string path = dir.file("out.y4m");
  {
    std::FILE* earlier = std::fopen(path.c_str(), "wb");
    std::fputs("earlier", earlier);
    std::fclose(earlier);
  }
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const rlimit small{100000, saved.rlim_max};
  void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const Outcome written = runXelk(withScene("render SCENE --size 160x120 --frames 0:9 -o " + path));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedHandler);
  EXPECT_EQ(written.exitCode, 1);
  ASSERT_EQ(written.errorLines.size(), 1u);
  EXPECT_EQ(written.errorLines[0], "xelk: " + path + ": cannot write: File too large");
  EXPECT_EQ(filesIn(dir.file("")), std::vector<std::string>{"out.y4m"});
  EXPECT_EQ(tooltest::readText(path), "earlier");
}

}  // namespace
