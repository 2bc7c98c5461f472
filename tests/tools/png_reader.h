// PNG pictures read back with libpng for the tool tests: the samples as stored (pens of an
// indexed picture) with the palette, and the pixels as RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tooltest {

struct PngPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  bool indexed = false;
  std::vector<uint8_t> samples;   // one byte per pen, or three per RGB pixel
  std::vector<uint32_t> palette;  // 0x00RRGGBB per pen of an indexed picture
  std::vector<uint8_t> rgb() const;
};

// Fails the running test (and returns an empty picture) when the file is not an 8-bit indexed
// or RGB PNG picture.
PngPicture readPng(const std::string& path);

}  // namespace tooltest
