// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/xelk/stream_decoder.h"

#include <exception>

#include "toolkit/command_error.h"
#include "xelk/module_files.h"
#include "xelk/typed_call.h"

extern "C" {
#include <libavutil/log.h>
}

namespace xelk::tools {

namespace {

constexpr int kMinSide = 16;
constexpr int kMaxWidth = 1920;
constexpr int kMaxHeight = 1088;
constexpr uint8_t kNeutralChroma = 128;

}  // namespace

// Turns a SourceError into a CommandError that names the path, so callers handle one kind of
// failure.
std::unique_ptr<VideoSource> openSource(const std::string& path) {
  av_log_set_level(AV_LOG_QUIET);  // the tool reports failures in its own one line
  try {
    return std::make_unique<VideoSource>(path);
  } catch (const SourceError& failure) {
    throw CommandError(path, failure.what());
  }
}

// Both limits are inclusive: 16x16 and 1920x1088 pass. Evenness is tested first, so 15x15 is
// reported as not even rather than too small.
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

StreamDecoder::StreamDecoder(const std::string& input, const VideoSource& source, int postLevel,
                             bool grey)
    : grey_(grey) {
  const std::string module = modulePath(XELK_VIDEO_MODULE_FILE);
  try {
    // Failures to load the module are reported against the module's path, whereas a refused
    // divx_init below is reported against the input.
    video_ = std::make_unique<ModuleHost>(module);
  } catch (const std::exception& failure) {
    throw CommandError(module, failure.what());
  }
  const int32_t parameters[2] = {postLevel, grey ? 1 : 0};
  if (XELK_CALL(*video_, divx_init, source.width(), source.height(), parameters) != 1) {
    throw CommandError(input, "the decoder cannot be set up");
  }
  // In grey mode the chrominance planes hold no picture.
  chromaStride_ = uint32_t(source.width() / 2);
  // One plane at half the width and height serves for both U and V; for 640x480 that is 320 x 240
  // = 76800 bytes.
  if (grey) neutral_.assign(size_t(chromaStride_) * (source.height() / 2), kNeutralChroma);
}

StreamDecoder::~StreamDecoder() { XELK_CALL(*video_, divx_deinit); }

int32_t StreamDecoder::decode(const std::vector<uint8_t>& frame) {
  return XELK_CALL(*video_, divx_decode, frame.data(), frame.size(), &picture_);
}

// A null frame of length 0 asks the decoder for a picture it still holds; false means that none
// was delivered.
bool StreamDecoder::nextHeldBack() {
  return XELK_CALL(*video_, divx_decode, nullptr, 0, &picture_) == kDivxDecoded;
}

// The chroma pointers are replaced on each call because every decode is handed picture_ to fill
// again. In grey mode they point into this object, so the picture must not be used after the
// decoder is gone.
const divx_picture& StreamDecoder::picture() {
  if (grey_) {
    picture_.u_plane = picture_.v_plane = neutral_.data();
    picture_.uv_stride = chromaStride_;
  }
  return picture_;
}

}  // namespace xelk::tools
