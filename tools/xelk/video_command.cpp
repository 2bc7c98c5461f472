// SPDX-License-Identifier: GPL-2.0-or-later
// `xelk video`: decodes MPEG-4 Part 2 files through the video module, called in the module's
// own task by call messages, and tells what a file holds.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/command_error.h"
#include "toolkit/frame_names.h"
#include "toolkit/output_file.h"
#include "toolkit/video_source.h"
#include "tools/xelk/command.h"
#include "tools/xelk/frame_sink.h"
#include "xelk/divx.h"
#include "xelk/module_host.h"
#include "xelk/typed_call.h"

extern "C" {
#include <libavutil/log.h>
}

namespace xelk::tools {

namespace {

// Registers the decode and info jobs and carries them out. Parsing only fills an options object
// and stores a closure in the shared action, which main runs afterwards, turning a thrown
// CommandError into one line and exit code 1. Decoding passes each frame from the source to the
// module and the described picture to the sink, while refusals are counted for the end. The module
// has to be initialised before the first frame, drained after the last, and only then shut down.
// Info works on packets and starts no module.
constexpr int kMinSide = 16;
constexpr int kMaxWidth = 1920;
constexpr int kMaxHeight = 1088;
constexpr uint8_t kNeutralChroma = 128;

struct DecodeOptions {
  std::string input;
  std::string output;
  int level = 0;
  bool grey = false;
  bool md5 = false;
  bool keepGoing = false;
  // -1 means no limit; the option's range check rejects negative numbers, so only the default can
  // mean it.
  int frames = -1;
};

std::unique_ptr<VideoSource> openSource(const std::string& path) {
  // The level is global to the process, and both jobs come through here before they read a frame.
  av_log_set_level(AV_LOG_QUIET);  // the tool reports failures in its own one line
  try {
    return std::make_unique<VideoSource>(path);
  } catch (const SourceError& failure) {
    throw CommandError(path, failure.what());
  }
}

// The bounds are inclusive and match those video/decoder.cpp tests, so a bad size fails here with
// a reason instead of as a failed setup. 1920x1088 passes, 1920x1090 does not. The messages repeat
// the limits as text, so a changed constant needs its message changed too.
void checkSize(const std::string& path, const VideoSource& source) {
  std::string size = std::to_string(source.width()) + "x" + std::to_string(source.height());
  if (source.width() % 2 != 0 || source.height() % 2 != 0) {
    throw CommandError(path, "size " + size + " is not even");
  }
  if (source.width() < kMinSide || source.height() < kMinSide) {
    throw CommandError(path, "size " + size + " is below 16x16");
  }
  if (source.width() > kMaxWidth || source.height() > kMaxHeight) {
    throw CommandError(path, "size " + size + " exceeds 1920x1088");
  }
}

// Frames the module refused: each is told on standard error as it happens, and repeats the
// picture before it in the output.
class Losses {
 public:
  explicit Losses(const std::string& input) : input_(input) {}

  // `pictureBefore`: the module has decoded a picture of the stream before this frame.
  void note(int index, const std::vector<uint8_t>& frame, bool pictureBefore) {
    if (refused_++ == 0) first_ = index;
    std::fprintf(stderr, "xelk: %s: frame %d: %s\n", printable(input_).c_str(), index,
                 reason(planeCodingTypes(frame), pictureBefore).c_str());
  }
  int refused() const { return refused_; }
  std::string summary(int frames) const {
    return std::to_string(refused_) + " of " + std::to_string(frames) +
           " frames could not be decoded (the first is frame " + std::to_string(first_) +
           "); each repeats the picture before it";
  }

 private:
  static std::string reason(const std::string& types, bool pictureBefore) {
    if (types.empty()) return "holds no video object plane";
    // Only the first plane decides: for a P- and a B-plane packed together, "PB", the text speaks
    // of the P-plane.
    std::string plane = types.substr(0, 1) + "-plane";
    if (types[0] != 'I' && !pictureBefore) {
      return "its " + plane + " has no decoded picture before it to be predicted from";
    }
    return "the decoder refused its " + plane + " (damaged, or not decodable in this stream)";
  }

  std::string input_;
  int refused_ = 0;
  int first_ = -1;
};

// A refused frame does not stop the run; it decides the exit code only after the last picture is
// written.
int decode(const DecodeOptions& options) {
  const std::string output = options.output.empty() ? "-" : options.output;
  if (!isFramePattern(output)) refuseOutputOverInput(options.input, output);
  std::unique_ptr<VideoSource> source = openSource(options.input);
  checkSize(options.input, *source);
  StreamShape shape{source->width(), source->height(), source->rateNumerator(),
                    source->rateDenominator()};
  std::vector<uint8_t> frame;
  // The first frame is read ahead, so a file without frames fails before the sink is made. With a
  // limit of 0 nothing is read, and that is no error.
  bool more = options.frames != 0 && source->nextFrame(frame);
  if (!more && options.frames != 0) throw CommandError(options.input, "holds no video frames");
  // Without an output the MD5 lines go to standard output.
  const bool md5 = options.md5 || options.output.empty();
  std::unique_ptr<FrameSink> sink = makeFrameSink(output, md5, shape);

  std::unique_ptr<ModuleHost> video;
  std::string module = modulePath(XELK_VIDEO_MODULE_FILE);
  try {
    video = std::make_unique<ModuleHost>(module);
  } catch (const std::exception& failure) {
    throw CommandError(module, failure.what());
  }
  const int32_t parameters[2] = {options.level, options.grey ? 1 : 0};
  if (XELK_CALL(*video, divx_init, shape.width, shape.height, parameters) != 1) {
    throw CommandError(options.input, "the decoder cannot be set up");
  }
  // In grey mode the chrominance planes hold no picture: neutral ones are written instead.
  std::vector<uint8_t> neutral(size_t(shape.width / 2) * (shape.height / 2), kNeutralChroma);
  divx_picture picture{};
  Losses losses(options.input);
  bool pictureBefore = false;
  int index = 0;  // frames of the stream
  int shown = 0;  // pictures written
  auto write = [&] {
    // Each module call describes the picture afresh, so the planes are replaced at every write.
    // One buffer serves both; its rows have no padding, hence a stride of half the width, 960
    // bytes for 1920.
    if (options.grey) {
      picture.u_plane = picture.v_plane = neutral.data();
      picture.uv_stride = uint32_t(shape.width / 2);
    }
    sink->write(picture, shown++);
  };
  // The limit is tested before the read, so with --frames 3 a fourth frame is not fetched.
  for (; more; more = (options.frames < 0 || index < options.frames) && source->nextFrame(frame)) {
    int32_t result = XELK_CALL(*video, divx_decode, frame.data(), frame.size(), &picture);
    // The flag is updated after note(), which needs the state before this frame. A delayed frame
    // counts as decoded, and once set the flag stays set.
    if (result == kDivxRefused) losses.note(index, frame, pictureBefore);
    pictureBefore = pictureBefore || result != kDivxRefused;
    ++index;
    // A picture held back for display order comes with a later call.
    if (result != kDivxDelayed) write();
  }
  // The pictures still held back: calls with length 0 hand them out.
  while (XELK_CALL(*video, divx_decode, nullptr, 0, &picture) == kDivxDecoded) write();
  XELK_CALL(*video, divx_deinit);
  // The output is finished before the losses are judged, so it is complete even when the command
  // then fails.
  sink->finish();
  if (losses.refused() == 0) return 0;
  if (!options.keepGoing) throw CommandError(options.input, losses.summary(index));
  std::fprintf(stderr, "xelk: %s: %s\n", printable(options.input).c_str(),
               losses.summary(index).c_str());
  return 0;
}

// Each packet adds one entry to the type string and its letters to the plane list. Packets with I,
// PB and no plane give types I(PB)?, planes IPB and 3 frames. Both checks precede the first
// printed line, so a rejected file leaves standard output empty.
int info(const std::string& input) {
  std::unique_ptr<VideoSource> source = openSource(input);
  std::string types;  // a frame of two planes in parentheses
  std::string planes;
  size_t frames = 0;
  std::vector<uint8_t> frame;
  for (; source->nextPacket(frame); ++frames) {
    std::string frameTypes = planeCodingTypes(frame);
    planes += frameTypes;
    if (frameTypes.empty()) frameTypes = "?";
    types += frameTypes.size() == 1 ? frameTypes : "(" + frameTypes + ")";
  }
  if (source->width() <= 0 || source->height() <= 0) {
    throw CommandError(input, "holds no picture size: not an MPEG-4 Part 2 video");
  }
  if (planes.empty()) throw CommandError(input, "holds no coded picture");
  std::printf("size %dx%d\n", source->width(), source->height());
  std::printf("profile %s\n", source->profileAndLevel().c_str());
  std::printf("frames %zu\n", frames);
  for (char type : std::string("IPBS")) {
    std::printf("%c-planes %zu\n", type, size_t(std::count(planes.begin(), planes.end(), type)));
  }
  std::printf("coding types %s\n", types.c_str());
  return 0;
}

}  // namespace

void addVideoCommand(CLI::App& app, CommandAction& action) {
  CLI::App* video = app.add_subcommand("video", "decode MPEG-4 Part 2 video with the video module");
  video->require_subcommand(1);

  // The callbacks share ownership of the options because they run after this function has
  // returned. The action is held by reference and must outlive the parsing.
  auto options = std::make_shared<DecodeOptions>();
  CLI::App* decodeCommand = video->add_subcommand(
      "decode", "decode a file (AVI, MP4, raw MPEG-4) to Y4M, raw YUV, PNG pictures or MD5 lines");
  decodeCommand->add_option("INPUT", options->input, "the video file")->required();
  decodeCommand->add_option("-o,--output", options->output,
                            "out.y4m, out.yuv, a PNG pattern such as frame%04d.png, or - "
                            "(Y4M to standard output); without it MD5 lines to standard output");
  decodeCommand->add_option("--pp", options->level, "post-processing level 0..100 (0 off)")
      ->check(CLI::Range(0, 100));
  decodeCommand->add_flag("--grey", options->grey, "decode luminance only");
  decodeCommand->add_flag("--md5", options->md5,
                          "write one line per frame: its number and the MD5 of its Y, U, V planes");
  decodeCommand->add_flag("--keep-going", options->keepGoing,
                          "exit 0 even when frames could not be decoded (they are still told)");
  decodeCommand->add_option("--frames", options->frames, "decode at most N frames")
      ->check(CLI::Range(0, std::numeric_limits<int>::max()));
  decodeCommand->callback([options, &action] {
    action = {options->input, [options] { return decode(*options); }};
  });

  auto input = std::make_shared<std::string>();
  CLI::App* infoCommand = video->add_subcommand(
      "info", "print the size, profile, frame count and coding types of a file");
  infoCommand->add_option("INPUT", *input, "the video file")->required();
  infoCommand->callback([input, &action] {
    action = {*input, [input] { return info(*input); }};
  });
}

}  // namespace xelk::tools
