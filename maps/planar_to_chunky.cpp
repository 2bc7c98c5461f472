// Planar-to-chunky conversion by 8 × 8 bit-matrix transposition.
#include "xelk/planar_to_chunky.h"

#include <cstddef>

namespace {

// Byte k of `planes` is a byte of plane k; the result's byte j holds bit j of every plane byte,
// bit k from plane k: the pixel at position 7 - j.
uint64_t transpose(uint64_t planes) {
  uint64_t t = (planes ^ (planes >> 7)) & 0x00AA00AA00AA00AAull;
  planes ^= t ^ (t << 7);
  t = (planes ^ (planes >> 14)) & 0x0000CCCC0000CCCCull;
  planes ^= t ^ (t << 14);
  t = (planes ^ (planes >> 28)) & 0x00000000F0F0F0F0ull;
  planes ^= t ^ (t << 28);
  return planes;
}

// The 8 pixels of byte column `column` of 8 plane rows, pixel j in byte 7 - j.
uint64_t pixelsOf(const uint8_t* planes, size_t rowBytes, size_t column) {
  uint64_t bytes = 0;
  for (unsigned k = 0; k < 8; ++k) bytes |= uint64_t{planes[k * rowBytes + column]} << (8 * k);
  return transpose(bytes);
}

// Writes the pixels of 8 plane rows to every `stride`-th byte of `chunky`.
void convertGroup(const uint8_t* planes, uint8_t* chunky, size_t rowBytes, size_t stride) {
  for (size_t column = 0; column < rowBytes; ++column) {
    const uint64_t pixels = pixelsOf(planes, rowBytes, column);
    uint8_t* out = chunky + column * 8 * stride;
    for (unsigned j = 0; j < 8; ++j) out[j * stride] = static_cast<uint8_t>(pixels >> (8 * (7 - j)));
  }
}

}  // namespace

void p2c_8(uint8_t work[16]) {
  const uint64_t pixels = pixelsOf(work, 1, 0);
  for (unsigned j = 0; j < 8; ++j) work[8 + j] = static_cast<uint8_t>(pixels >> (8 * (7 - j)));
}

void p2c_line(const uint8_t* planes, uint8_t* chunky, uint32_t rowBytes) {
  convertGroup(planes, chunky, rowBytes, 1);
}

void p2c_line24(const uint8_t* planes, uint8_t* chunky, uint32_t rowBytes) {
  for (size_t group = 0; group < 3; ++group)
    convertGroup(planes + group * 8 * size_t{rowBytes}, chunky + group, rowBytes, 3);
}
