// SPDX-License-Identifier: GPL-2.0-or-later
// Frames of an MPEG-4 Part 2 video stream read from a file (AVI, MP4, raw elementary stream)
// with libavformat, as the video module takes them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
struct AVFormatContext;
struct AVPacket;
}

namespace xelk::tools {

// A file that cannot be used: the reason, without the file's name.
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The coding types of a frame's video object planes in their order, each 'I', 'P', 'B' or 'S':
// one for most frames, two for a frame that packs a P- and a B-plane, none for a frame that
// holds no plane header.
std::string planeCodingTypes(const std::vector<uint8_t>& frame);

class VideoSource {
 public:
  // Opens the file's first video stream; SourceError when the file cannot be read or its
  // video is not MPEG-4 Part 2.
  explicit VideoSource(const std::string& path);
  ~VideoSource();
  VideoSource(const VideoSource&) = delete;
  VideoSource& operator=(const VideoSource&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int rateNumerator() const { return rateNumerator_; }
  int rateDenominator() const { return rateDenominator_; }
  // The profile and level the stream declares, as "Advanced Simple Profile, level 5"; "not
  // declared" when its headers name none.
  std::string profileAndLevel() const;
  // The container's stream headers (its video object layer header), possibly empty.
  const std::vector<uint8_t>& headers() const { return headers_; }

  // The next frame as stored; false at the end of the stream.
  bool nextPacket(std::vector<uint8_t>& frame);
  // The next frame as the module takes it: the container's stream headers go in front of the
  // first frame unless that frame already begins with them.
  bool nextFrame(std::vector<uint8_t>& frame);

 private:
  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_ = -1;
  int width_ = 0;
  int height_ = 0;
  int rateNumerator_ = 0;
  int rateDenominator_ = 1;
  int profile_ = 0;
  int level_ = 0;
  std::vector<uint8_t> headers_;
  bool first_ = true;
};

}  // namespace xelk::tools
