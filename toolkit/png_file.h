// PNG pictures written with libpng: indexed colour with its palette, or 8-bit RGB.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace xelk::tools {

// 256 colours 0x00RRGGBB, pen order.
using PenColours = std::array<uint32_t, 256>;

// Writes width × height pens, row after row, as an 8-bit indexed PNG carrying `colours`, to
// the file or to standard output (see OutputFile); throws CommandError naming the file when it
// cannot be written.
void writeIndexedPng(const std::string& path, uint32_t width, uint32_t height,
                     const uint8_t* pens, const PenColours& colours);

// Writes width × height pixels of three bytes (red, green, blue), row after row.
void writeRgbPng(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgb);

// RGB15 pixels (0RRRRRGGGGGBBBBB) as three bytes each: every 5-bit channel widened to 8 bits by
// repeating its top bits below, so that 31 becomes 255.
std::vector<uint8_t> rgbOfRgb15(const uint16_t* pixels, size_t count);

}  // namespace xelk::tools
