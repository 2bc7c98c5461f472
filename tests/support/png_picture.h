// PNG pictures for tests, read with libpng on its own so that a picture the code under test
// wrote is checked by other code than wrote it: the samples as stored (pens of an indexed
// picture) with the palette, and the pixels as RGB. Also the writing of a drawn 8-bit RGB
// picture, for tests that keep a reviewed one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PngPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  bool indexed = false;
  std::vector<uint8_t> samples;   // one byte per pen, or three per RGB pixel; rows top first
  std::vector<uint32_t> palette;  // 0x00RRGGBB per pen of an indexed picture
  // Three bytes per pixel; a pen past the palette reads as black.
  std::vector<uint8_t> rgb() const;
};

// Nothing when the file is missing, unreadable, or not an 8-bit indexed or RGB picture.
std::optional<PngPicture> readPng(const std::string& path);
// The same for a picture the test expects to be there: fails the running test, naming the file
// and the reason, and returns an empty picture when it cannot be read.
PngPicture readPngOrFail(const std::string& path);

struct RgbPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;  // width × height × 3, rows top first
};

bool writePng(const std::string& path, const RgbPicture& picture);
