// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/video_source.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace xelk::tools {

namespace {

constexpr uint8_t kPlaneCode = 0xB6;

std::string errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// An empty prefix always matches, so a stream without headers gets nothing inserted.
bool beginsWith(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& prefix) {
  return frame.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), frame.begin());
}

}  // namespace

std::string planeCodingTypes(const std::vector<uint8_t>& frame) {
  std::string types;
  // Stops four bytes early so that the byte after the start code can be read. Its top two bits
  // choose the letter: 0x50 >> 6 = 1 gives 'P'.
  for (size_t i = 0; i + 4 < frame.size(); ++i) {
    if (frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 1 && frame[i + 3] == kPlaneCode) {
      types += "IPBS"[frame[i + 4] >> 6];
    }
  }
  return types;
}

VideoSource::VideoSource(const std::string& path) {
  int status = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
  // A failed avformat_open_input leaves no context behind, so there is nothing to close. From here
  // on each failure closes it by hand, because the destructor does not run when the constructor
  // throws.
  if (status < 0) throw SourceError("cannot open: " + errorText(status));
  status = avformat_find_stream_info(format_, nullptr);
  if (status < 0) {
    avformat_close_input(&format_);
    throw SourceError("cannot read the stream: " + errorText(status));
  }
  stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream_ < 0) {
    avformat_close_input(&format_);
    throw SourceError("holds no video stream");
  }
  const AVStream* stream = format_->streams[stream_];
  const AVCodecParameters* codec = stream->codecpar;
  if (codec->codec_id != AV_CODEC_ID_MPEG4) {
    // The codec parameters belong to the format context, so the name is fetched before that is
    // closed.
    std::string name = avcodec_get_name(codec->codec_id);
    avformat_close_input(&format_);
    throw SourceError("unsupported codec " + name + " (only MPEG-4 Part 2 video is decoded)");
  }
  packet_ = av_packet_alloc();
  if (packet_ == nullptr) {
    avformat_close_input(&format_);
    throw SourceError("out of memory");
  }
  width_ = codec->width;
  height_ = codec->height;
  // The average rate is preferred and the other is the fallback. When neither is positive the
  // members keep 0/1, so a numerator of 0 tells callers that the rate is unknown.
  AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) {
    rateNumerator_ = rate.num;
    rateDenominator_ = rate.den;
  }
  // Copied, since the extradata goes away with the format context.
  headers_.assign(codec->extradata, codec->extradata + codec->extradata_size);
  profile_ = codec->profile;
  level_ = codec->level;
}

std::string VideoSource::profileAndLevel() const {
  const char* name = avcodec_profile_name(AV_CODEC_ID_MPEG4, profile_);
  if (name == nullptr) return "not declared";
  // A level of zero or below is left out of the text.
  return std::string(name) + (level_ > 0 ? ", level " + std::to_string(level_) : "");
}

VideoSource::~VideoSource() {
  av_packet_free(&packet_);
  avformat_close_input(&format_);
}

// Packets of other streams are read and dropped. The data is copied into the frame before the
// packet is unreferenced, so the caller's vector owns its bytes.
bool VideoSource::nextPacket(std::vector<uint8_t>& frame) {
  while (av_read_frame(format_, packet_) >= 0) {
    bool ours = packet_->stream_index == stream_;
    if (ours) frame.assign(packet_->data, packet_->data + packet_->size);
    av_packet_unref(packet_);
    if (ours) return true;
  }
  return false;
}

bool VideoSource::nextFrame(std::vector<uint8_t>& frame) {
  // Both readers advance the same position in the file. A frame taken with nextPacket is not seen
  // again here and leaves first_ set, so the headers go to the first frame that this method
  // returns.
  if (!nextPacket(frame)) return false;
  // Whatever the first frame begins with (a plane, a group-of-planes header), the container's
  // headers go in front of it, unless it begins with them already.
  if (first_ && !beginsWith(frame, headers_))
    frame.insert(frame.begin(), headers_.begin(), headers_.end());
  first_ = false;
  return true;
}

}  // namespace xelk::tools
