// 8-bit RGB pictures to and from PNG files, for tests that keep a reviewed picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RgbPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;  // width × height × 3, rows top first
};

bool writePng(const std::string& path, const RgbPicture& picture);
// Any PNG libpng reads, converted to 8-bit RGB; nothing when the file is missing or unreadable.
std::optional<RgbPicture> readPng(const std::string& path);
