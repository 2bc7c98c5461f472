#include "toolkit/ilbm_writer.h"

#include <algorithm>
#include <string>

namespace xelk::tools {

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void put16(Bytes& out, uint32_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

void chunk(Bytes& form, const char* id, const Bytes& data) {
  form.insert(form.end(), id, id + 4);
  put32(form, uint32_t(data.size()));
  form.insert(form.end(), data.begin(), data.end());
  if (data.size() % 2) form.push_back(0);
}

// ByteRun1: runs of three or more equal bytes as repeats, the rest as literals, 128 at most.
void packRow(Bytes& out, const uint8_t* row, size_t count) {
  size_t i = 0;
  while (i < count) {
    size_t run = 1;
    while (i + run < count && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out.push_back(uint8_t(1 - int(run)));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    size_t literal = 0;
    while (i + literal < count && literal < 128) {
      if (i + literal + 2 < count && row[i + literal] == row[i + literal + 1] &&
          row[i + literal] == row[i + literal + 2]) {
        break;
      }
      ++literal;
    }
    out.push_back(uint8_t(literal - 1));
    out.insert(out.end(), row + i, row + i + literal);
    i += literal;
  }
}

// `sample(x, y)` gives a pixel's bits; plane k takes bit k.
template <typename Sample>
Bytes picture(uint32_t width, uint32_t height, uint32_t planes, const std::vector<uint32_t>& colours,
              Sample sample) {
  Bytes header;
  put16(header, width);
  put16(header, height);
  put32(header, 0);  // x, y
  header.push_back(uint8_t(planes));
  header.push_back(0);  // no mask plane
  header.push_back(1);  // ByteRun1
  header.push_back(0);
  put16(header, 0);  // transparent colour
  header.push_back(1);  // aspect
  header.push_back(1);
  put16(header, width);
  put16(header, height);

  const uint32_t rowBytes = ((width + 15) & ~15u) / 8;
  Bytes body;
  Bytes row(rowBytes);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t plane = 0; plane < planes; ++plane) {
      std::fill(row.begin(), row.end(), 0);
      for (uint32_t x = 0; x < width; ++x) {
        if (sample(x, y) >> plane & 1) row[x / 8] |= uint8_t(0x80 >> (x % 8));
      }
      packRow(body, row.data(), row.size());
    }
  }

  Bytes form{'I', 'L', 'B', 'M'};
  chunk(form, "BMHD", header);
  if (!colours.empty()) {
    Bytes cmap;
    for (uint32_t rgb : colours) cmap.insert(cmap.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    chunk(form, "CMAP", cmap);
  }
  chunk(form, "BODY", body);
  Bytes out{'F', 'O', 'R', 'M'};
  put32(out, uint32_t(form.size()));
  out.insert(out.end(), form.begin(), form.end());
  return out;
}

}  // namespace

std::vector<uint8_t> penIlbm(uint32_t width, uint32_t height, const std::vector<uint8_t>& pens,
                             const std::vector<uint32_t>& colours) {
  return picture(width, height, 8, colours, [&](uint32_t x, uint32_t y) { return uint32_t(pens[y * width + x]); });
}

std::vector<uint8_t> trueColourIlbm(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
  return picture(width, height, 24, {}, [&](uint32_t x, uint32_t y) {
    const uint32_t rgb = pixels[y * width + x];
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  });
}

}  // namespace xelk::tools
