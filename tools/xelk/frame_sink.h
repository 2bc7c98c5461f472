// SPDX-License-Identifier: GPL-2.0-or-later
// Where `xelk video decode` writes the decoded pictures: a Y4M file, a raw YUV 4:2:0 file, one
// PNG picture per frame, or one MD5 line per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/command_error.h"
#include "xelk/divx.h"

namespace xelk::tools {

struct StreamShape {
  int width;
  int height;
  int rateNumerator;
  int rateDenominator;
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Writes the visible planes of one picture, the `index`th (from 0).
  virtual void write(const divx_picture& picture, int index) = 0;
  // Ends the output; CommandError when it could not be written completely.
  virtual void finish() = 0;
};

// The sink for an output path: with `md5` set, MD5 lines; else a frame pattern (one integer
// conversion such as "%d" or "%04d") gives PNG pictures, ".y4m" a Y4M file, ".yuv" a raw file
// (extensions in any case), and "-" or another name of standard output the Y4M stream there.
// CommandError for any other path or one that cannot be created.
std::unique_ptr<FrameSink> makeFrameSink(const std::string& path, bool md5,
                                         const StreamShape& shape);

// Each kind, for the factory.
std::unique_ptr<FrameSink> makeRawSink(const std::string& path, const StreamShape& shape, bool y4m);
std::unique_ptr<FrameSink> makePngSink(const std::string& pattern, const StreamShape& shape);
std::unique_ptr<FrameSink> makeMd5Sink(const std::string& path, const StreamShape& shape);

// Calls `take(row, bytes)` for every visible row of Y, then U, then V.
template <typename Take>
void forEachVisibleRow(const divx_picture& picture, int height, Take take) {
  for (int row = 0; row < height; ++row) {
    take(picture.y_plane + size_t(row) * picture.y_stride, size_t(picture.width));
  }
  for (const uint8_t* plane : {picture.u_plane, picture.v_plane}) {
    for (uint32_t row = 0; row < picture.uv_height; ++row) {
      take(plane + size_t(row) * picture.uv_stride, size_t(picture.width / 2));
    }
  }
}

}  // namespace xelk::tools
