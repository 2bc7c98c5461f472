/*
 * Both picture writers run through one libpng routine; they differ in the bytes per pixel and in
 * whether a palette goes with them. Rows are handed to libpng one by one straight from the
 * caller's packed buffer, which must hold width × height × channels bytes. The RGB15 conversion
 * stands apart: it builds the three-byte pixels that the RGB form takes.
 */
#include "toolkit/png_file.h"

#include <png.h>

#include "toolkit/command_error.h"
#include "toolkit/output_file.h"

namespace xelk::tools {

namespace {

// One picture of `channels` bytes per pixel; `colours` only for the indexed form.
void writePng(const std::string& path, uint32_t width, uint32_t height, const uint8_t* pixels,
              int channels, const PenColours* colours) {
  OutputFile file(path);
  // When either structure cannot be made, info stays null, the writing block is skipped and the
  // throw below reports it.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  png_color palette[256];
  if (colours != nullptr) {
    for (size_t pen = 0; pen < 256; ++pen) {
      const uint32_t rgb = (*colours)[pen];
      palette[pen] = {png_byte(rgb >> 16), png_byte(rgb >> 8), png_byte(rgb)};
    }
  }
  // libpng reports an error by jumping back to setjmp; a local changed after setjmp has a defined
  // value after that jump only when it is volatile.
  volatile bool written = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file.stream());
    png_set_IHDR(png, info, width, height, 8,
                 colours != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colours != nullptr) png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    const size_t stride = size_t(width) * channels;
    for (uint32_t row = 0; row < height; ++row) png_write_row(png, pixels + row * stride);
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  // Thrown after the structures are destroyed, so success and failure both release them.
  if (!written) throw CommandError(path, "cannot write the PNG picture");
  file.close();
}

}  // namespace

void writeIndexedPng(const std::string& path, uint32_t width, uint32_t height,
                     const uint8_t* pens, const PenColours& colours) {
  writePng(path, width, height, pens, 1, &colours);
}

void writeRgbPng(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgb) {
  writePng(path, width, height, rgb, 3, nullptr);
}

std::vector<uint8_t> rgbOfRgb15(const uint16_t* pixels, size_t count) {
  // The five bits fill the top and their upper three the bottom: 16 becomes 128 | 4 = 132.
  const auto widen = [](uint32_t channel) { return uint8_t(channel << 3 | channel >> 2); };
  std::vector<uint8_t> rgb;
  rgb.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) {
    rgb.push_back(widen(pixels[i] >> 10 & 31));
    rgb.push_back(widen(pixels[i] >> 5 & 31));
    rgb.push_back(widen(pixels[i] & 31));
  }
  return rgb;
}

}  // namespace xelk::tools
