// SPDX-License-Identifier: GPL-2.0-or-later
#include "video/decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "video/edge_extension.h"
#include "video/vol_header.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace xelk::video {

namespace {

constexpr int32_t kMaxWidth = 720;
constexpr int32_t kMaxHeight = 576;
// Raises the level of the core's messages beyond every level a process logs at.
constexpr int kQuiet = 64;

bool supportedSize(int32_t width, int32_t height) {
  return width > 0 && height > 0 && width % 16 == 0 && height % 16 == 0 && width <= kMaxWidth &&
         height <= kMaxHeight;
}

}  // namespace

Decoder::~Decoder() { close(); }

Decoder::Opened Decoder::open(int32_t width, int32_t height, bool grey) {
  close();
  if (!supportedSize(width, height)) return Opened::UnsupportedSize;
  width_ = static_cast<uint32_t>(width);
  height_ = static_cast<uint32_t>(height);
  grey_ = grey;
  post_.on = false;
  frames_ = 0;
  intake_.emplace(width_, height_, kFixedTimeResolution);
  if (!openCore() || !filter_.allocate(width_, height_)) {
    close();
    return Opened::NoMemory;
  }
  return Opened::Ready;
}

bool Decoder::openCore() {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
  if (codec == nullptr) return false;
  core_ = avcodec_alloc_context3(codec);
  decoded_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (core_ == nullptr || decoded_ == nullptr || packet_ == nullptr) return false;

  core_->width = static_cast<int>(width_);
  core_->height = static_cast<int>(height_);
  core_->pix_fmt = AV_PIX_FMT_YUV420P;
  int alignedWidth = core_->width;
  int alignedHeight = core_->height;
  int lineAlign[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(core_, &alignedWidth, &alignedHeight, lineAlign);
  if (!memory_.allocate(width_, height_,
                        static_cast<uint32_t>(std::max({lineAlign[0], lineAlign[1], 1})))) {
    return false;
  }

  std::vector<uint8_t> layer = videoObjectLayerHeader(width_, height_);
  core_->extradata = static_cast<uint8_t*>(av_mallocz(layer.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (core_->extradata == nullptr) return false;
  std::memcpy(core_->extradata, layer.data(), layer.size());
  core_->extradata_size = static_cast<int>(layer.size());
  core_->thread_count = 1;
  core_->thread_type = FF_THREAD_SLICE;
  core_->flags |= AV_CODEC_FLAG_LOW_DELAY;  // I and P planes only: each frame is output at once
  core_->opaque = &memory_;
  core_->get_buffer2 = &FrameMemory::provide;
  core_->log_level_offset = kQuiet;  // the module reports through its results only
  return avcodec_open2(core_, codec, nullptr) == 0;
}

void Decoder::close() {
  // The core gives its frames back before the frame memory goes.
  av_frame_free(&decoded_);
  av_packet_free(&packet_);
  avcodec_free_context(&core_);
  memory_.release();
  filter_.release();
  intake_.reset();
  described_.reset();
  post_.on = false;
}

bool Decoder::setLevel(int32_t level) {
  PostState next = post_;
  if (!applyPostLevel(level, next)) return false;
  post_ = next;
  if (core_ != nullptr) {
    filter_.select(post_.options, grey_);
    // Only the post-filters read the quantisers: the core exports them while those run (it
    // reads this choice at every frame).
    if (post_.on) {
      core_->export_side_data |= AV_CODEC_EXPORT_DATA_VIDEO_ENC_PARAMS;
    } else {
      core_->export_side_data &= ~AV_CODEC_EXPORT_DATA_VIDEO_ENC_PARAMS;
    }
  }
  return true;
}

bool Decoder::decode(const uint8_t* data, uint32_t length, divx_picture* picture) {
  if (core_ == nullptr) {
    if (picture != nullptr) *picture = divx_picture{};
    return false;
  }
  bool decoded = decodeFrame(data, length);
  if (decoded) ++frames_;
  if (picture != nullptr) {
    Planes planes = currentPlanes();
    *picture = divx_picture{planes.yStride, width_,   planes.uvStride, height_ >> 1,
                            planes.y,       planes.u, planes.v};
  }
  return decoded;
}

bool Decoder::decodeFrame(const uint8_t* data, uint32_t length) {
  if (data == nullptr || length == 0 || av_new_packet(packet_, static_cast<int>(length)) != 0) {
    return false;
  }
  // The copy ends in zero padding: the core reads a little beyond a frame's end. Cut to its
  // first plane, the padding moves up to the cut.
  std::memcpy(packet_->data, data, length);
  av_shrink_packet(packet_, static_cast<int>(firstPlaneEnd(packet_->data, length)));
  std::optional<PlaneHeader> plane =
      intake_->admit(packet_->data, static_cast<size_t>(packet_->size));
  bool decoded = false;
  if (plane) {
    av_frame_unref(decoded_);
    bool taken = avcodec_send_packet(core_, packet_) == 0;
    if (taken && avcodec_receive_frame(core_, decoded_) == 0) {
      if (plane->type == CodingType::Intra) intake_->intraDecoded();
      output(*decoded_);
      decoded = true;
    } else {
      // A plane that is not coded gives no picture: the last one holds for it.
      decoded = taken && !plane->coded;
    }
  }
  av_packet_unref(packet_);
  return decoded;
}

void Decoder::output(AVFrame& decoded) {
  if (post_.on) quantisers_.take(decoded, width_ / 16, height_ / 16);
  auto stride = [&](int plane) { return static_cast<uint32_t>(decoded.linesize[plane]); };
  extendEdges<kLumaBorder>(decoded.data[0], stride(0), width_, height_);
  if (!grey_) {
    extendEdges<kChromaBorder>(decoded.data[1], stride(1), width_ / 2, height_ / 2);
    extendEdges<kChromaBorder>(decoded.data[2], stride(2), width_ / 2, height_ / 2);
  }
  if (post_.on) {
    filter_.run(decoded, quantisers_, decoded.pict_type);
    described_ = filter_.display();
  } else {
    described_ = Planes{decoded.data[0], decoded.data[1], decoded.data[2], stride(0), stride(1)};
  }
}

Planes Decoder::currentPlanes() const {
  if (described_) return *described_;
  return post_.on ? filter_.display() : memory_.planes(0);
}

}  // namespace xelk::video
