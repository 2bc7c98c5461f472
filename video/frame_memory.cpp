// SPDX-License-Identifier: GPL-2.0-or-later
#include "video/frame_memory.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace xelk::video {

namespace {

constexpr size_t kBlockAlign = 64;
constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kNeutralChroma = 128;
constexpr size_t kInitialFrames = 2;

// Division rather than a mask, so the step need not be a power of two: 784 in steps of 32 gives
// 800.
size_t roundUp(size_t value, size_t step) { return (value + step - 1) / step * step; }

uint32_t macroblockAligned(int size) { return static_cast<uint32_t>(roundUp(size_t(size), 16)); }

}  // namespace

FrameMemory::~FrameMemory() { release(); }

bool FrameMemory::allocate(uint32_t codedWidth, uint32_t codedHeight, uint32_t lineAlign) {
  release();
  codedWidth_ = codedWidth;
  codedHeight_ = codedHeight;
  // Width 720 with a 32-byte line alignment: 720 + 64 = 784, rounded up to 800.
  yStride_ = static_cast<uint32_t>(roundUp(codedWidth + 2 * kLumaBorder, lineAlign));
  lumaBytes_ = size_t{yStride_} * (codedHeight + 2 * kLumaBorder);
  // Half the luminance stride still holds both chrominance borders: for width 720 that is 400
  // bytes for 360 + 32 = 392 samples.
  chromaBytes_ = size_t{yStride_ / 2} * (codedHeight / 2 + 2 * kChromaBorder);
  for (size_t index = 0; index < kInitialFrames; ++index) {
    if (!make(frames_[index])) {
      release();
      return false;
    }
  }
  return true;
}

bool FrameMemory::make(Frame& frame) const {
  // aligned_alloc expects a size that is a multiple of the alignment, hence the rounding.
  size_t blockBytes = roundUp(lumaBytes_ + 2 * chromaBytes_, kBlockAlign);
  frame.block = static_cast<uint8_t*>(std::aligned_alloc(kBlockAlign, blockBytes));
  if (frame.block == nullptr) return false;
  std::memset(frame.block, kBlackLuma, lumaBytes_);
  // One fill covers both chrominance planes and the rounding tail, as they follow the luminance in
  // the block.
  std::memset(frame.block + lumaBytes_, kNeutralChroma, blockBytes - lumaBytes_);
  return true;
}

// Resetting each entry also clears its held flag, so a later buffer reference must not still point
// at it.
void FrameMemory::release() {
  for (Frame& frame : frames_) {
    std::free(frame.block);
    frame = Frame{};
  }
}

// Skips the border rows and then the border columns: with a luminance stride of 800, y starts 32 *
// 800 + 32 = 25632 bytes into the block. Only valid once the frame has a block.
Planes FrameMemory::planes(size_t index) const {
  uint8_t* block = frames_[index].block;
  uint32_t uvStride = yStride_ / 2;
  size_t chromaOffset = size_t{kChromaBorder} * uvStride + kChromaBorder;
  return Planes{block + size_t{kLumaBorder} * yStride_ + kLumaBorder,
                block + lumaBytes_ + chromaOffset, block + lumaBytes_ + chromaBytes_ + chromaOffset,
                yStride_, uvStride};
}

int FrameMemory::provide(AVCodecContext* context, AVFrame* picture, int) {
  auto* memory = static_cast<FrameMemory*>(context->opaque);
  // The block layout is fixed by allocate, so another format or size would not fit it. Sizes are
  // compared after rounding: a height of 1080 matches a coded height of 1088.
  if (picture->format != AV_PIX_FMT_YUV420P ||
      macroblockAligned(picture->width) != memory->codedWidth_ ||
      macroblockAligned(picture->height) != memory->codedHeight_) {
    return AVERROR(EINVAL);
  }
  for (size_t index = 0; index < kMaxFrames; ++index) {
    Frame& frame = memory->frames_[index];
    if (frame.held) continue;
    if (frame.block == nullptr && !memory->make(frame)) return AVERROR(ENOMEM);
    // libavutil calls giveBack when the last reference goes, which only marks the frame free; the
    // block stays for reuse. The entry's address serves as the opaque pointer, so frames_ must not
    // move while a frame is held.
    picture->buf[0] = av_buffer_create(frame.block, memory->lumaBytes_ + 2 * memory->chromaBytes_,
                                       &FrameMemory::giveBack, &frame, 0);
    if (picture->buf[0] == nullptr) return AVERROR(ENOMEM);
    // Set only once the buffer exists, so a failed request leaves the frame free.
    frame.held = true;
    Planes planes = memory->planes(index);
    picture->data[0] = planes.y;
    picture->data[1] = planes.u;
    picture->data[2] = planes.v;
    picture->linesize[0] = static_cast<int>(planes.yStride);
    picture->linesize[1] = picture->linesize[2] = static_cast<int>(planes.uvStride);
    picture->extended_data = picture->data;
    return 0;
  }
  return AVERROR(ENOMEM);
}

void FrameMemory::giveBack(void* frame, uint8_t*) { static_cast<Frame*>(frame)->held = false; }

}  // namespace xelk::video
