/*
 * Reads PNG files in their stored form and writes RGB ones through libpng. Both readers share one
 * path: it opens the file, creates the libpng structures, lets a separate decoder fill the picture
 * and then destroys the structures. Failure travels as a reason string, empty meaning success,
 * which one reader turns into an empty optional and the other into a test failure. The writer sets
 * its own jump point.
 */
#include "tests/support/png_picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Reads the picture's header and rows into `picture`; the reason when it cannot, empty when it
// can. libpng reports errors by a long jump back to the setjmp here, so this function owns
// nothing that would need cleaning up after the jump: the caller holds the file, the read
// structures and the picture.
std::string decodePng(png_structp png, png_infop info, FILE* file, PngPicture& picture,
                      std::vector<png_bytep>& rows) {
  // A libpng error in a later call comes back here with a nonzero value, so the picture may be
  // partly filled when this returns.
  if (setjmp(png_jmpbuf(png)) != 0) return "not a readable PNG picture";
  png_init_io(png, file);
  png_read_info(png, info);
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  // The sample layout relies on this check: depth 8 gives one byte per pen or three per RGB pixel,
  // so grey, alpha and packed pens are refused.
  if (depth != 8 || (type != PNG_COLOR_TYPE_PALETTE && type != PNG_COLOR_TYPE_RGB)) {
    return "colour type " + std::to_string(type) + ", depth " + std::to_string(depth);
  }
  picture.width = png_get_image_width(png, info);
  picture.height = png_get_image_height(png, info);
  picture.indexed = type == PNG_COLOR_TYPE_PALETTE;
  if (picture.indexed) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i) {
      // Red 18, green 52 and blue 86 pack to 0x123456.
      picture.palette.push_back(uint32_t(colours[i].red) << 16 | colours[i].green << 8 |
                                colours[i].blue);
    }
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row size is taken after the update above, and the samples get their full size before row
  // pointers are made, since a later resize could move them.
  const size_t stride = png_get_rowbytes(png, info);
  picture.samples.resize(stride * picture.height);
  rows.resize(picture.height);
  for (uint32_t row = 0; row < picture.height; ++row)
    rows[row] = picture.samples.data() + row * stride;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return {};
}

// The picture, or the reason it cannot be read.
std::string readPngInto(const std::string& path, PngPicture& picture) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return "cannot be opened";
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    // Also reached with a null png when the first creation failed, which the destroy call accepts.
    png_destroy_read_struct(&png, &info, nullptr);
    return "no memory for libpng";
  }
  std::vector<png_bytep> rows;
  const std::string reason = decodePng(png, info, file.get(), picture, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return reason;
}

}  // namespace

std::vector<uint8_t> PngPicture::rgb() const {
  if (!indexed) return samples;
  std::vector<uint8_t> out;
  out.reserve(samples.size() * 3);
  for (uint8_t pen : samples) {
    const uint32_t colour = pen < palette.size() ? palette[pen] : 0;
    out.insert(out.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
  }
  return out;
}

std::optional<PngPicture> readPng(const std::string& path) {
  PngPicture picture;
  if (!readPngInto(path, picture).empty()) return std::nullopt;
  return picture;
}

PngPicture readPngOrFail(const std::string& path) {
  PngPicture picture;
  const std::string reason = readPngInto(path, picture);
  if (reason.empty()) return picture;
  ADD_FAILURE() << path << ": " << reason;
  // A fresh picture, because the failed one may already hold a size, palette or samples.
  return PngPicture{};
}

bool writePng(const std::string& path, const RgbPicture& picture) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // The order of the test matters: the jump buffer lives in png, so it is touched only once both
  // structures exist. Later write errors land in this branch too.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < picture.height; ++y) {
    png_write_row(png, picture.rgb.data() + size_t(y) * picture.width * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
