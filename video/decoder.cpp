// SPDX-License-Identifier: GPL-2.0-or-later
#include "video/decoder.h"

#include <algorithm>
#include <cstring>

#include "video/edge_extension.h"
#include "video/vol_header.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace xelk::video {

namespace {

constexpr int32_t kMinSide = 16;
constexpr int32_t kMaxWidth = 1920;
constexpr int32_t kMaxHeight = 1088;
// Planes of packed frames waiting for their call: a packed frame brings two, a placeholder
// none, so a stream keeps at most one waiting; beyond this many a frame is refused.
constexpr size_t kMaxPending = 2;
// Raises the level of the core's messages beyond every level a process logs at.
constexpr int kQuiet = 64;

bool supportedSize(int32_t width, int32_t height) {
  return width >= kMinSide && height >= kMinSide && width % 2 == 0 && height % 2 == 0 &&
         width <= kMaxWidth && height <= kMaxHeight;
}

uint32_t macroblockAligned(uint32_t size) { return (size + 15) / 16 * 16; }

}  // namespace

Decoder::~Decoder() { close(); }

Decoder::Opened Decoder::open(int32_t width, int32_t height, bool grey) {
  close();
  if (!supportedSize(width, height)) return Opened::UnsupportedSize;
  width_ = static_cast<uint32_t>(width);
  height_ = static_cast<uint32_t>(height);
  codedWidth_ = macroblockAligned(width_);
  codedHeight_ = macroblockAligned(height_);
  grey_ = grey;
  post_.on = false;
  frames_ = 0;
  intake_.emplace(width_, height_, kFixedTimeResolution);
  decoded_ = av_frame_alloc();
  previous_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  bool ready = decoded_ != nullptr && previous_ != nullptr && packet_ != nullptr &&
               openCore(false) && quantisers_.allocate(codedWidth_ / 16, codedHeight_ / 16) &&
               filter_.allocate(width_, height_);
  if (ready) {
    int alignedWidth = core_->width;
    int alignedHeight = core_->height;
    int lineAlign[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(core_, &alignedWidth, &alignedHeight, lineAlign);
    ready = memory_.allocate(codedWidth_, codedHeight_,
                             static_cast<uint32_t>(std::max({lineAlign[0], lineAlign[1], 1})));
  }
  if (!ready) {
    close();
    return Opened::NoMemory;
  }
  return Opened::Ready;
}

bool Decoder::openCore(bool displayOrder) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
  if (codec == nullptr) return false;
  core_ = avcodec_alloc_context3(codec);
  if (core_ == nullptr) return false;
  core_->width = static_cast<int>(width_);
  core_->height = static_cast<int>(height_);
  core_->pix_fmt = AV_PIX_FMT_YUV420P;
  std::vector<uint8_t> layer = videoObjectLayerHeader(width_, height_);
  core_->extradata = static_cast<uint8_t*>(av_mallocz(layer.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (core_->extradata == nullptr) return false;
  std::memcpy(core_->extradata, layer.data(), layer.size());
  core_->extradata_size = static_cast<int>(layer.size());
  core_->thread_count = 1;
  core_->thread_type = FF_THREAD_SLICE;
  // Low delay unless the stream declares B-planes: each frame is output at once.
  if (!displayOrder) core_->flags |= AV_CODEC_FLAG_LOW_DELAY;
  if (post_.on) core_->export_side_data |= AV_CODEC_EXPORT_DATA_VIDEO_ENC_PARAMS;
  core_->opaque = &memory_;
  core_->get_buffer2 = &FrameMemory::provide;
  core_->log_level_offset = kQuiet;  // the module reports through its results only
  displayOrder_ = displayOrder;
  return avcodec_open2(core_, codec, nullptr) == 0;
}

void Decoder::closeCore() {
  avcodec_free_context(&core_);
  pending_.clear();
  displayOrder_ = false;
  held_ = false;
}

void Decoder::close() {
  // The core gives its frames back before the frame memory goes.
  av_frame_free(&decoded_);
  av_frame_free(&previous_);
  av_packet_free(&packet_);
  closeCore();
  memory_.release();
  filter_.release();
  quantisers_.release();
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

Decoder::Outcome Decoder::decode(const uint8_t* data, uint32_t length, divx_picture* picture) {
  if (core_ == nullptr) {
    if (picture != nullptr) *picture = divx_picture{};
    return Outcome::Refused;
  }
  Outcome outcome = length == 0 ? drain() : take(data, length);
  if (outcome == Outcome::Decoded) ++frames_;
  if (picture != nullptr) {
    Planes planes = currentPlanes();
    *picture = divx_picture{planes.yStride, width_,   planes.uvStride, height_ >> 1,
                            planes.y,       planes.u, planes.v};
  }
  return outcome;
}

Decoder::Outcome Decoder::take(const uint8_t* data, uint32_t length) {
  if (data == nullptr) return Outcome::Refused;
  // A frame carries one plane, or in display order two: a P- and a B-plane packed together.
  // A plane after those would be kept by the core and decoded in place of the next frame
  // (when the stream's user data declares packed frames), past the checks of the intake.
  const size_t first = firstPlaneEnd(data, length);
  const size_t second = first + firstPlaneEnd(data + first, length - first);
  if (pending_.empty()) {
    Outcome outcome = decodePlane(data, first);
    if (displayOrder_ && second > first) pending_.emplace_back(data + first, data + second);
    return outcome;
  }
  // Behind by a packed plane: the frame waits its turn, unless it only holds the place of
  // the plane that is decoded now.
  if (!intake_->isPlaceholder(data, length)) {
    const size_t planes = second > first ? 2 : 1;
    if (pending_.size() - 1 + planes > kMaxPending) return Outcome::Refused;
    pending_.emplace_back(data, data + first);
    if (second > first) pending_.emplace_back(data + first, data + second);
  }
  std::vector<uint8_t> plane = std::move(pending_.front());
  pending_.pop_front();
  return decodePlane(plane.data(), plane.size());
}

Decoder::Outcome Decoder::drain() {
  // The waiting planes first; one that gives no picture does not end the stream's pictures.
  while (!pending_.empty()) {
    std::vector<uint8_t> plane = std::move(pending_.front());
    pending_.pop_front();
    if (decodePlane(plane.data(), plane.size()) == Outcome::Decoded) return Outcome::Decoded;
  }
  if (!displayOrder_ || !held_) return Outcome::Refused;
  releaseOutputs();
  Outcome outcome = Outcome::Refused;
  if (avcodec_send_packet(core_, nullptr) == 0 && avcodec_receive_frame(core_, decoded_) == 0) {
    output(*decoded_);
    outcome = Outcome::Decoded;
  }
  // The stream has ended: the core drops its references and takes packets again.
  avcodec_flush_buffers(core_);
  held_ = false;
  intake_->restart();
  return outcome;
}

Decoder::Outcome Decoder::decodePlane(const uint8_t* data, size_t length) {
  if (length == 0 || av_new_packet(packet_, static_cast<int>(length)) != 0) {
    return Outcome::Refused;
  }
  // The copy ends in zero padding: the core reads a little beyond a frame's end.
  std::memcpy(packet_->data, data, length);
  std::optional<PlaneHeader> plane = intake_->admit(packet_->data, length);
  Outcome outcome = Outcome::Refused;
  if (plane && intake_->displayOrder() != displayOrder_) {
    // A layer header that changes the order of the pictures starts the core over, without
    // references: only an I-plane can follow.
    closeCore();
    intake_->restart();
    if (!openCore(intake_->displayOrder())) avcodec_free_context(&core_);
    if (core_ == nullptr || plane->type != CodingType::Intra || !plane->coded) plane.reset();
  }
  if (plane) {
    const bool reference = plane->type != CodingType::Bidirectional;
    releaseOutputs();
    bool taken = avcodec_send_packet(core_, packet_) == 0;
    if (taken && avcodec_receive_frame(core_, decoded_) == 0) {
      output(*decoded_);
      outcome = Outcome::Decoded;
      held_ = held_ || (displayOrder_ && reference);
    } else if (taken && !plane->coded) {
      outcome = Outcome::Decoded;  // a plane that is not coded: the last picture holds for it
    } else if (taken && displayOrder_ && reference && !held_) {
      outcome = Outcome::Delayed;
      held_ = true;
    }
    if (plane->type == CodingType::Intra && outcome != Outcome::Refused && plane->coded) {
      intake_->intraDecoded();
    }
  }
  av_packet_unref(packet_);
  return outcome;
}

void Decoder::releaseOutputs() {
  // In display order the last output stays valid over one more decode, as with two
  // alternating reference frames; low delay, the core may take its frame again.
  av_frame_unref(previous_);
  if (displayOrder_) {
    av_frame_move_ref(previous_, decoded_);
  } else {
    av_frame_unref(decoded_);
  }
}

void Decoder::output(AVFrame& decoded) {
  const bool quantised = post_.on && quantisers_.take(decoded);
  auto stride = [&](int plane) { return static_cast<uint32_t>(decoded.linesize[plane]); };
  // The borders lie around the coded picture: the samples beyond the visible edges that fill
  // its last macroblocks stay as decoded.
  extendEdges<kLumaBorder>(decoded.data[0], stride(0), codedWidth_, codedHeight_);
  if (!grey_) {
    extendEdges<kChromaBorder>(decoded.data[1], stride(1), codedWidth_ / 2, codedHeight_ / 2);
    extendEdges<kChromaBorder>(decoded.data[2], stride(2), codedWidth_ / 2, codedHeight_ / 2);
  }
  if (post_.on) {
    filter_.run(decoded, quantised ? &quantisers_ : nullptr, decoded.pict_type);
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
