/*
 * Checks the conversion of planar pixels, whose bits lie in separate planes, to chunky ones of
 * whole bytes. The tests build up from a single group of eight pixels to a line of several byte
 * columns, then to a line of 24 planes giving three bytes a pixel. They share one pattern, 0xAA,
 * 0xCC and 0xF0 in the three lowest planes, which makes the pixels count down from 7 to 0 and so
 * exposes a swapped plane or a reversed bit order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "xelk/planar_to_chunky.h"

namespace {

using Eight = std::array<uint8_t, 8>;

struct ByteCase {
  const char* what;
  Eight planes;  // byte of plane 0..7
  Eight pixels;  // leftmost first
};

// Plane k supplies bit k of each pixel, and a byte's top bit belongs to the leftmost pixel. In
// "counting down" the top bits of 0xAA, 0xCC and 0xF0 are 1, 1, 1, giving 7; the next are 0, 1, 1,
// giving 6.
const ByteCase kByteCases[] = {
    {"no bits", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
    {"every plane's leftmost bit", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
     {0xFF, 0, 0, 0, 0, 0, 0, 0}},
    {"plane 0 full", {0xFF, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}},
    {"plane 7 rightmost bit", {0, 0, 0, 0, 0, 0, 0, 0x01}, {0, 0, 0, 0, 0, 0, 0, 0x80}},
    {"plane k bit k", {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
     {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
    {"counting down", {0xAA, 0xCC, 0xF0, 0, 0, 0, 0, 0}, {7, 6, 5, 4, 3, 2, 1, 0}},
    {"counting down in the high planes", {0, 0, 0, 0, 0, 0xAA, 0xCC, 0xF0},
     {0xE0, 0xC0, 0xA0, 0x80, 0x60, 0x40, 0x20, 0}},
};

TEST(PlanarToChunky, EightPlaneBytesBecomeEightPixels) {
  for (const ByteCase& c : kByteCases) {
    // One buffer serves both sides: p2c_8 reads the plane bytes from the first half and writes the
    // pixels to the second.
    std::array<uint8_t, 16> work{};
    std::copy(c.planes.begin(), c.planes.end(), work.begin());
    p2c_8(work.data());
    for (size_t j = 0; j < 8; ++j) EXPECT_EQ(work[8 + j], c.pixels[j]) << c.what << ", pixel " << j;
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(work[k], c.planes[k]) << c.what << ", plane byte kept";
  }
}

TEST(PlanarToChunky, LineKeepsByteColumnsApart) {
  // Two bytes per plane row: the second column holds the complements of the first's low planes.
  const uint32_t rowBytes = 2;
  // Plane k starts at k * rowBytes, so the bytes of one column lie rowBytes apart.
  std::vector<uint8_t> planes(8 * rowBytes, 0);
  const uint8_t low[3] = {0xAA, 0xCC, 0xF0};
  for (int k = 0; k < 3; ++k) {
    planes[k * rowBytes] = low[k];
    planes[k * rowBytes + 1] = static_cast<uint8_t>(~low[k]);
  }
  // The filler 0xEE is no expected pixel, so a byte left unwritten would show.
  std::vector<uint8_t> line(16, 0xEE);
  p2c_line(planes.data(), line.data(), rowBytes);
  const std::vector<uint8_t> expected = {7, 6, 5, 4, 3, 2, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(line, expected);
}

TEST(PlanarToChunky, Line24GathersRedGreenBlueFromTheirEightPlanes) {
  const uint32_t rowBytes = 1;
  // Planes 0 to 7 hold red, 8 to 15 green and 16 to 23 blue, each from its lowest bit up.
  std::vector<uint8_t> planes(24, 0);
  planes[0] = 0xAA;  // red counts down 7..0
  planes[1] = 0xCC;
  planes[2] = 0xF0;
  planes[8] = 0xFF;   // green 1 everywhere
  planes[23] = 0x80;  // blue 0x80 in the leftmost pixel
  std::vector<uint8_t> line(24, 0xEE);
  p2c_line24(planes.data(), line.data(), rowBytes);
  for (uint32_t j = 0; j < 8; ++j) {
    EXPECT_EQ(line[3 * j], 7 - j) << "red of pixel " << j;
    EXPECT_EQ(line[3 * j + 1], 1) << "green of pixel " << j;
    EXPECT_EQ(line[3 * j + 2], j == 0 ? 0x80 : 0) << "blue of pixel " << j;
  }
}

}  // namespace
