// IFF ILBM pictures written for the engine's map loader: whole pictures (a BMHD, a CMAP when
// colours are given, a BODY of plane rows, optionally ByteRun1-packed and with a mask plane), and
// the chunks one by one for files that must be shaped otherwise (sizes that lie, chunks missing or
// out of order).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xelk::tools {

namespace ilbm {

using Bytes = std::vector<uint8_t>;

struct Chunk {
  std::string id;
  Bytes data;
  std::optional<uint32_t> size = {};  // the size written, when it should not be data.size()
};

enum Compression : uint8_t { None = 0, ByteRun1 = 1 };

// Pixel values hold one bit per plane: bit k goes to plane k. For 24 planes that is red in bits
// 0..7, green in 8..15, blue in 16..23 (see rgbBits).
struct Picture {
  uint32_t width;
  uint32_t height;
  uint32_t planes;
  std::vector<uint32_t> pixels;  // width × height, row after row
  uint8_t masking = 0;           // 1: an all-set mask plane follows each row's planes
  Compression compression = None;
  uint8_t xAspect = 10;  // the pixel aspect of a low-resolution display
  uint8_t yAspect = 11;
};

constexpr uint32_t rgbBits(uint32_t red, uint32_t green, uint32_t blue) {
  return red | green << 8 | blue << 16;
}

// Bytes of one plane row: the width rounded up to 16 pixels, one bit each.
uint32_t rowBytes(uint32_t width);

// Appends `count` bytes of a row packed with ByteRun1.
void packByteRun1(Bytes& out, const uint8_t* row, size_t count);

// A FORM of the chunks, each padded to even length; `formSize` overrides the size written.
Bytes form(const std::vector<Chunk>& chunks, std::optional<uint32_t> formSize = {},
           const char* type = "ILBM");

Chunk bmhd(const Picture& picture);

// `colors` are 0x00RRGGBB.
Chunk cmap(const std::vector<uint32_t>& colors);

// For each row the plane rows, then an all-set mask row when masking is 1.
Chunk body(const Picture& picture);

// A whole picture: BMHD, CMAP (when colours are given), BODY.
Bytes file(const Picture& picture, const std::vector<uint32_t>& colors = {});

}  // namespace ilbm

// width × height pens, row after row, as 8 ByteRun1-packed planes; `colours` (0x00RRGGBB, up to
// 256) go into the CMAP.
std::vector<uint8_t> penIlbm(uint32_t width, uint32_t height, const std::vector<uint8_t>& pens,
                             const std::vector<uint32_t>& colours);

// width × height colours 0x00RRGGBB, row after row, as 24 ByteRun1-packed planes (red in planes
// 0..7, green in 8..15, blue in 16..23).
std::vector<uint8_t> trueColourIlbm(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels);

}  // namespace xelk::tools
