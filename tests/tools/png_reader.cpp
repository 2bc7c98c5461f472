#include "tests/tools/png_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

namespace tooltest {

std::vector<uint8_t> PngPicture::rgb() const {
  if (!indexed) return samples;
  std::vector<uint8_t> out;
  for (uint8_t pen : samples) {
    const uint32_t colour = pen < palette.size() ? palette[pen] : 0;
    out.insert(out.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
  }
  return out;
}

namespace {

// Reads the picture's header and rows into `picture`; false when libpng reports an error. libpng
// reports errors by a long jump back to the setjmp here, so this function owns nothing that would
// need cleaning up after the jump: the caller holds the file and the read structures.
bool decodePng(png_structp png, png_infop info, std::FILE* file, const std::string& path,
               PngPicture& picture) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  picture.width = png_get_image_width(png, info);
  picture.height = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  picture.indexed = type == PNG_COLOR_TYPE_PALETTE;
  if (depth != 8 || (type != PNG_COLOR_TYPE_PALETTE && type != PNG_COLOR_TYPE_RGB)) {
    ADD_FAILURE() << path << ": colour type " << type << ", depth " << depth;
    return true;
  }
  if (picture.indexed) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i)
      picture.palette.push_back(uint32_t(colours[i].red) << 16 | colours[i].green << 8 | colours[i].blue);
  }
  const size_t stride = png_get_rowbytes(png, info);
  picture.samples.resize(stride * picture.height);
  for (uint32_t row = 0; row < picture.height; ++row) png_read_row(png, picture.samples.data() + row * stride, nullptr);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

PngPicture readPng(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ADD_FAILURE() << path << " cannot be opened";
    return PngPicture{};
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngPicture picture;
  const bool decoded = decodePng(png, info, file, path, picture);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  if (!decoded) {
    ADD_FAILURE() << path << " is not a readable PNG picture";
    return PngPicture{};
  }
  return picture;
}

}  // namespace tooltest
