// SPDX-License-Identifier: GPL-2.0-or-later
#include "video/frame_intake.h"

#include <cstring>

#include "video/bit_reader.h"

namespace xelk::video {

namespace {

constexpr uint8_t kPlaneCode = 0xB6;

// Position of the next start-code prefix 00 00 01 at or after `from`, or `length`. A whole
// frame is searched: the prefix's 01 bytes are found by memchr, the zeros checked before them.
size_t nextStartCode(const uint8_t* data, size_t from, size_t length) {
  for (size_t i = from + 2; i < length; ++i) {
    const auto* one = static_cast<const uint8_t*>(std::memchr(data + i, 1, length - i));
    if (one == nullptr) break;
    i = static_cast<size_t>(one - data);
    if (data[i - 1] == 0 && data[i - 2] == 0) return i - 2;
  }
  return length;
}

bool isLayerCode(uint8_t code) { return code >= 0x20 && code <= 0x2F; }

// Stream headers that may come before the plane: video object, video object layer, visual
// object sequence, user data, group of planes, visual object.
bool isHeaderCode(uint8_t code) {
  return code <= 0x2F || code == 0xB0 || code == 0xB2 || code == 0xB3 || code == 0xB5;
}

void setBit(uint8_t* data, size_t position) {
  data[position / 8] |= static_cast<uint8_t>(0x80u >> (position % 8));
}

// The fields of a plane header up to its coded flag, from the bytes after its start code.
struct PlaneFields {
  PlaneHeader header;
  size_t firstMarker;  // bit positions of the two markers around the time increment
  size_t secondMarker;
};

std::optional<PlaneFields> readPlaneFields(const uint8_t* plane, size_t size, int timeBits) {
  BitReader in(plane, size);
  auto type = static_cast<CodingType>(in.get(2));
  while (in.bit() && !in.overrun()) {
  }  // modulo time base: ones ended by a zero
  size_t firstMarker = in.position();
  in.skip(1 + timeBits);
  size_t secondMarker = in.position();
  in.skip(1);
  bool coded = in.bit();
  if (in.overrun()) return std::nullopt;
  return PlaneFields{{type, coded}, firstMarker, secondMarker};
}

}  // namespace

std::optional<LayerInfo> readLayerHeader(const uint8_t* data, size_t size) {
  BitReader in(data, size);
  in.skip(1 + 8);  // random_accessible_vol, object type
  uint32_t version = 1;
  if (in.bit()) {
    version = in.get(4);
    in.skip(3);  // priority
  }
  if (in.get(4) == 15) in.skip(16);  // extended pixel aspect ratio
  bool displayOrder = false;
  if (in.bit()) {  // control parameters
    in.skip(2);    // chroma format
    displayOrder = in.bit() == 0;
    if (in.bit()) in.skip(79);  // buffer parameters
  }
  uint32_t shape = in.get(2);
  if (shape == 3 && version != 1) in.skip(4);
  in.skip(1);
  uint32_t resolution = in.get(16);
  in.skip(1);
  if (resolution == 0) return std::nullopt;
  if (in.bit()) in.skip(timeIncrementBits(resolution));  // fixed rate increment
  if (shape != 0) return std::nullopt;
  in.skip(1);
  uint32_t width = in.get(13);
  in.skip(1);
  uint32_t height = in.get(13);
  if (in.overrun()) return std::nullopt;
  constexpr uint32_t kGlobalMotionSprites = 2;
  in.skip(1 + 1 + 1);  // marker, interlaced, obmc_disable
  uint32_t sprites = in.get(version == 1 ? 1 : 2);
  return LayerInfo{width, height, resolution, displayOrder,
                   !in.overrun() && sprites == kGlobalMotionSprites};
}

size_t firstPlaneEnd(const uint8_t* frame, size_t length) {
  bool planeSeen = false;
  for (size_t at = nextStartCode(frame, 0, length); at + 3 < length;
       at = nextStartCode(frame, at + 3, length)) {
    if (frame[at + 3] != kPlaneCode) continue;
    if (planeSeen) return at;
    planeSeen = true;
  }
  return length;
}

int timeIncrementBits(uint32_t resolution) {
  int bits = 1;
  while (bits < 32 && (1u << bits) < resolution) ++bits;
  return bits;
}

FrameIntake::FrameIntake(uint32_t width, uint32_t height, uint32_t timeResolution)
    : width_(width), height_(height), timeBits_(timeIncrementBits(timeResolution)) {}

bool FrameIntake::isPlaceholder(const uint8_t* frame, size_t length) const {
  if (length < 4 || nextStartCode(frame, 0, 3) != 0 || frame[3] != kPlaneCode ||
      firstPlaneEnd(frame, length) != length) {
    return false;
  }
  std::optional<PlaneFields> fields = readPlaneFields(frame + 4, length - 4, timeBits_);
  return fields && !fields->header.coded;
}

std::optional<PlaneHeader> FrameIntake::admit(uint8_t* frame, size_t length) {
  int timeBits = timeBits_;
  bool displayOrder = displayOrder_;
  bool globalMotion = globalMotion_;
  size_t at = 0;
  while (true) {
    if (length < at + 4 || nextStartCode(frame, at, at + 3) != at) return std::nullopt;
    uint8_t code = frame[at + 3];
    if (code == kPlaneCode) break;
    if (!isHeaderCode(code)) return std::nullopt;
    size_t next = nextStartCode(frame, at + 4, length);
    if (isLayerCode(code)) {
      std::optional<LayerInfo> layer = readLayerHeader(frame + at + 4, next - at - 4);
      if (!layer || layer->width != width_ || layer->height != height_) {
        predictable_ = false;
        return std::nullopt;
      }
      timeBits = timeIncrementBits(layer->timeResolution);
      displayOrder = layer->displayOrder;
      globalMotion = layer->globalMotion;
    }
    at = next;
  }

  uint8_t* plane = frame + at + 4;
  std::optional<PlaneFields> fields = readPlaneFields(plane, length - at - 4, timeBits);
  if (!fields) return std::nullopt;
  const PlaneHeader header = fields->header;
  if (header.type == CodingType::Bidirectional && !displayOrder) return std::nullopt;
  if (header.type == CodingType::Sprite && !globalMotion) return std::nullopt;
  if ((header.type != CodingType::Intra || !header.coded) && !predictable_) return std::nullopt;
  setBit(plane, fields->firstMarker);
  setBit(plane, fields->secondMarker);
  timeBits_ = timeBits;
  displayOrder_ = displayOrder;
  globalMotion_ = globalMotion;
  return header;
}

}  // namespace xelk::video
