// SPDX-License-Identifier: GPL-2.0-or-later
// One PNG picture per frame, named by a pattern whose integer conversion ("%d", "%04d")
// becomes the frame number; the planes are converted to RGB with libswscale.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/frame_names.h"
#include "tools/frame_sink.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace xelk::tools {

namespace {

// Holds one RGB buffer and one scaler for the whole stream; each write() overwrites the buffer and
// saves it as a complete file.
class PngSink : public FrameSink {
 public:
  PngSink(const std::string& pattern, const StreamShape& shape)
      : pattern_(pattern),
        width_(shape.width),
        height_(shape.height),
        rgb_(size_t(shape.width) * shape.height * 3),
        scaler_(sws_getContext(shape.width, shape.height, AV_PIX_FMT_YUV420P, shape.width,
                               shape.height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr,
                               nullptr)) {
    // Nothing needs freeing here: the scaler is the only raw resource, and it is null.
    if (scaler_ == nullptr) throw CommandError(pattern, "cannot set up the colour conversion");
  }
  ~PngSink() override { sws_freeContext(scaler_); }

  void write(const divx_picture& picture, int index) override {
    const uint8_t* planes[3] = {picture.y_plane, picture.u_plane, picture.v_plane};
    const int strides[3] = {int(picture.y_stride), int(picture.uv_stride), int(picture.uv_stride)};
    uint8_t* out[1] = {rgb_.data()};
    // Rows are packed without padding, 3 bytes a pixel: a width of 720 gives 2160 bytes, the same
    // step save() uses to find its rows.
    const int outStride[1] = {width_ * 3};
    sws_scale(scaler_, planes, strides, 0, height_, out, outStride);
    save(framePath(pattern_, uint32_t(index)));
  }

  // Nothing is left to end, since save() closes each picture's file itself.
  void finish() override {}

 private:
  void save(const std::string& name) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
      throw CommandError(name, std::string("cannot create: ") + std::strerror(errno));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Volatile because libpng reports errors by longjmp back to the setjmp below, after which a
    // plain local changed in between would have no defined value.
    volatile bool written = false;
    // If either structure could not be made, info is null and the writing is skipped, ending in
    // the same "cannot write" as a libpng error.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
      png_init_io(png, file);
      png_set_IHDR(png, info, png_uint_32(width_), png_uint_32(height_), 8, PNG_COLOR_TYPE_RGB,
                   PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      for (int row = 0; row < height_; ++row)
        png_write_row(png, rgb_.data() + size_t(row) * width_ * 3);
      png_write_end(png, nullptr);
      written = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that it runs even after a failed write. Its result counts as well,
    // because buffered bytes may reach the disk only then.
    written = std::fclose(file) == 0 && written;
    if (!written) throw CommandError(name, "cannot write");
  }

  std::string pattern_;
  int width_;
  int height_;
  std::vector<uint8_t> rgb_;
  SwsContext* scaler_;
};

}  // namespace

std::unique_ptr<FrameSink> makePngSink(const std::string& pattern, const StreamShape& shape) {
  return std::make_unique<PngSink>(pattern, shape);
}

}  // namespace xelk::tools
