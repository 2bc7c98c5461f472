/*
 * Builds IFF ILBM pictures as byte vectors in memory, with numbers stored high byte first. penIlbm
 * and trueColourIlbm turn pens or colours into a Picture whose pixel bits are the plane bits;
 * file() then makes the header, colour and body chunks in that order and form() wraps them. No
 * state is kept between calls. The pixel vector has to hold width × height values, since body()
 * indexes it by row and column.
 */
#include "toolkit/ilbm_writer.h"

#include <algorithm>

namespace xelk::tools {

namespace ilbm {

namespace {

void put32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void put16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

}  // namespace

// ByteRun1: runs of 3 or more equal bytes as repeats, the rest as literals, at most 128 each.
void packByteRun1(Bytes& out, const uint8_t* row, size_t count) {
  size_t i = 0;
  while (i < count) {
    size_t run = 1;
    while (i + run < count && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      // The header is 1 - run as a signed byte: 5 5 5 gives 1 - 3 = -2, written FE 05. The limit
      // of 128 keeps it at -127 or above, clear of -128, which ByteRun1 takes as no operation.
      out.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    // A literal ends where three equal bytes start, so that the next pass can pack them. The test
    // above found fewer than three at i, so at least one byte is taken and i moves on: 7 8 5 5 5
    // becomes 01 07 08, then FE 05.
    size_t literal = 0;
    while (i + literal < count && literal < 128) {
      size_t ahead = 1;
      while (i + literal + ahead < count && ahead < 3 && row[i + literal + ahead] == row[i + literal])
        ++ahead;
      if (ahead >= 3) break;
      ++literal;
    }
    out.push_back(static_cast<uint8_t>(literal - 1));
    out.insert(out.end(), row + i, row + i + literal);
    i += literal;
  }
}

// Width 16 gives 2 bytes, width 17 gives 32 / 8 = 4.
uint32_t rowBytes(uint32_t width) { return ((width + 15) & ~15u) / 8; }

Bytes form(const std::vector<Chunk>& chunks, std::optional<uint32_t> formSize, const char* type) {
  Bytes body(type, type + 4);
  for (const Chunk& chunk : chunks) {
    body.insert(body.end(), chunk.id.begin(), chunk.id.end());
    put32(body, chunk.size.value_or(static_cast<uint32_t>(chunk.data.size())));
    body.insert(body.end(), chunk.data.begin(), chunk.data.end());
    // The pad byte counts in the FORM's size but not in the chunk's own. It goes by the real data
    // length even when chunk.size overrides the number written.
    if (chunk.data.size() % 2) body.push_back(0);
  }
  Bytes out{'F', 'O', 'R', 'M'};
  // Covers the type and the chunks, not the eight bytes of "FORM" and the size itself.
  put32(out, formSize.value_or(static_cast<uint32_t>(body.size())));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Chunk bmhd(const Picture& picture) {
  Bytes data;
  put16(data, picture.width);
  put16(data, picture.height);
  put16(data, 0);  // x, y
  put16(data, 0);
  data.push_back(static_cast<uint8_t>(picture.planes));
  data.push_back(picture.masking);
  data.push_back(picture.compression);
  data.push_back(0);
  put16(data, 0);  // transparent colour
  data.push_back(picture.xAspect);
  data.push_back(picture.yAspect);
  put16(data, picture.width);
  put16(data, picture.height);
  return {"BMHD", data};
}

Chunk cmap(const std::vector<uint32_t>& colors) {
  Bytes data;
  for (uint32_t rgb : colors) {
    data.push_back(static_cast<uint8_t>(rgb >> 16));
    data.push_back(static_cast<uint8_t>(rgb >> 8));
    data.push_back(static_cast<uint8_t>(rgb));
  }
  return {"CMAP", data};
}

Chunk body(const Picture& picture) {
  const uint32_t bytes = rowBytes(picture.width);
  Bytes data;
  std::vector<uint8_t> row(bytes);
  const auto emit = [&] {
    if (picture.compression == ByteRun1) {
      packByteRun1(data, row.data(), row.size());
    } else {
      data.insert(data.end(), row.begin(), row.end());
    }
  };
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t plane = 0; plane < picture.planes; ++plane) {
      // One buffer serves every plane, so the bits of the one before must go; bits past the width
      // stay 0.
      std::fill(row.begin(), row.end(), 0);
      for (uint32_t x = 0; x < picture.width; ++x) {
        // The leftmost pixel is the top bit: x = 10 sets 0x20 in row[1].
        if (picture.pixels[y * picture.width + x] >> plane & 1) row[x / 8] |= 0x80 >> (x % 8);
      }
      // Each plane row is packed by itself, so no run crosses into the next.
      emit();
    }
    if (picture.masking == 1) {
      std::fill(row.begin(), row.end(), 0xFF);
      emit();
    }
  }
  return {"BODY", data};
}

Bytes file(const Picture& picture, const std::vector<uint32_t>& colors) {
  std::vector<Chunk> chunks{bmhd(picture)};
  if (!colors.empty()) chunks.push_back(cmap(colors));
  chunks.push_back(body(picture));
  return form(chunks);
}

}  // namespace ilbm

namespace {

// A square-pixel, ByteRun1-packed picture without mask.
ilbm::Picture hostPicture(uint32_t width, uint32_t height, uint32_t planes) {
  ilbm::Picture picture{width, height, planes, {}, 0, ilbm::ByteRun1, 1, 1};
  picture.pixels.reserve(size_t(width) * height);
  return picture;
}

}  // namespace

std::vector<uint8_t> penIlbm(uint32_t width, uint32_t height, const std::vector<uint8_t>& pens,
                             const std::vector<uint32_t>& colours) {
  ilbm::Picture picture = hostPicture(width, height, 8);
  picture.pixels.assign(pens.begin(), pens.end());
  return ilbm::file(picture, colours);
}

std::vector<uint8_t> trueColourIlbm(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
  ilbm::Picture picture = hostPicture(width, height, 24);
  // Red moves from the high byte to the low one, for planes 0..7: 0x112233 becomes 0x332211.
  for (uint32_t rgb : pixels) picture.pixels.push_back(ilbm::rgbBits(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
  return ilbm::file(picture);
}

}  // namespace xelk::tools
