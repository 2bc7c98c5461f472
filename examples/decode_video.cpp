// SPDX-License-Identifier: GPL-2.0-or-later
// A host of the video module: it reads the MPEG-4 Part 2 frames of a file with libavformat,
// decodes each through the module's task and prints one line per picture in display order, its
// number and the MD5 of its visible Y, U and V planes (as `ffmpeg -f framemd5` hashes a yuv420p
// picture).
//
//   decode_video INPUT
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/md5.h>
}

#include "xelk/divx.h"
#include "xelk/module_host.h"
#include "xelk/typed_call.h"

namespace {

// The frames of the file's video stream, the container's headers in front of the first.
class Frames {
 public:
  explicit Frames(const char* path) {
    if (avformat_open_input(&format_, path, nullptr, nullptr) < 0 ||
        avformat_find_stream_info(format_, nullptr) < 0) {
      throw std::runtime_error(std::string(path) + ": cannot read");
    }
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream_ < 0) throw std::runtime_error(std::string(path) + ": no video stream");
    const AVCodecParameters* codec = format_->streams[stream_]->codecpar;
    width = codec->width;
    height = codec->height;
    headers_.assign(codec->extradata, codec->extradata + codec->extradata_size);
    packet_ = av_packet_alloc();
  }
  ~Frames() {
    av_packet_free(&packet_);
    avformat_close_input(&format_);
  }
  Frames(const Frames&) = delete;
  Frames& operator=(const Frames&) = delete;

  bool next(std::vector<uint8_t>& frame) {
    while (av_read_frame(format_, packet_) >= 0) {
      const bool video = packet_->stream_index == stream_;
      if (video) frame.assign(packet_->data, packet_->data + packet_->size);
      av_packet_unref(packet_);
      if (!video) continue;
      if (first_) frame.insert(frame.begin(), headers_.begin(), headers_.end());
      first_ = false;
      return true;
    }
    return false;
  }

  int width = 0, height = 0;

 private:
  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_ = -1;
  std::vector<uint8_t> headers_;
  bool first_ = true;
};

// guide: begin picture-planes
// The MD5 of the picture's visible samples, plane after plane, row by row: the planes lie in
// the module's memory with strides of their own.
std::string pictureMd5(const divx_picture& picture, int height) {
  AVMD5* md5 = av_md5_alloc();
  av_md5_init(md5);
  for (int row = 0; row < height; ++row) {
    av_md5_update(md5, picture.y_plane + size_t(row) * picture.y_stride, picture.width);
  }
  for (const uint8_t* plane : {picture.u_plane, picture.v_plane}) {
    for (uint32_t row = 0; row < picture.uv_height; ++row) {
      av_md5_update(md5, plane + size_t(row) * picture.uv_stride, picture.width / 2);
    }
  }
  uint8_t digest[16];
  av_md5_final(md5, digest);
  av_free(md5);
  std::string text;
  for (uint8_t byte : digest) text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
  return text;
}
// guide: end picture-planes

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: decode_video INPUT\n");
    return 2;
  }
  try {
    Frames frames(argv[1]);
    // guide: begin video-decode
    xelk::ModuleHost video(xelk::modulePath(XELK_VIDEO_MODULE_FILE));
    const int32_t parameters[2] = {0, 0};  // no post-processing, colour
    if (XELK_CALL(video, divx_init, frames.width, frames.height, parameters) != 1) {
      throw std::runtime_error("the decoder cannot be set up for this size");
    }
    std::vector<uint8_t> frame;
    divx_picture picture{};
    int shown = 0;
    for (int index = 0; frames.next(frame); ++index) {
      // The frame's bytes and the picture description are the host's; the planes the
      // description points at are the module's. Pictures come in display order: a stream with
      // B-planes holds one back (kDivxDelayed), to be given by a later call.
      const int32_t result = XELK_CALL(video, divx_decode, frame.data(), frame.size(), &picture);
      if (result == kDivxRefused) {
        std::fprintf(stderr, "decode_video: frame %d refused, the picture before it repeated\n", index);
      }
      if (result != kDivxDelayed) std::printf("%d %s\n", shown++, pictureMd5(picture, frames.height).c_str());
    }
    // At the end, calls without data give the pictures still held back.
    while (XELK_CALL(video, divx_decode, nullptr, 0, &picture) == kDivxDecoded) {
      std::printf("%d %s\n", shown++, pictureMd5(picture, frames.height).c_str());
    }
    XELK_CALL(video, divx_deinit);
    // guide: end video-decode
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "decode_video: %s\n", failure.what());
    return 1;
  }
}
