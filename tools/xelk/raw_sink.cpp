// SPDX-License-Identifier: GPL-2.0-or-later
// Raw YUV 4:2:0 output, with or without the Y4M stream and frame headers.
#include <cstdio>

#include "toolkit/output_file.h"
#include "tools/xelk/frame_sink.h"

namespace xelk::tools {

namespace {

// Writes each picture as bare rows to one file that stays open from construction until finish()
// closes it.
class RawSink : public FrameSink {
 public:
  RawSink(const std::string& path, const StreamShape& shape, bool y4m)
      : height_(shape.height), y4m_(y4m), file_(path) {
    // The stream header goes out once, ahead of the first frame; 640x480 at 25/1 begins "YUV4MPEG2
    // W640 H480 F25:1".
    if (y4m_) {
      std::fprintf(file_.stream(), "YUV4MPEG2 W%d H%d F%d:%d Ip A1:1 C420jpeg\n", shape.width,
                   shape.height, shape.rateNumerator, shape.rateDenominator);
    }
  }

  void write(const divx_picture& picture, int) override {
    // Without this marker line the frames follow each other directly, so a reader of raw output
    // has to know the size already.
    if (y4m_) std::fputs("FRAME\n", file_.stream());
    forEachVisibleRow(picture, height_, [&](const uint8_t* row, size_t bytes) {
      std::fwrite(row, 1, bytes, file_.stream());
    });
  }

  void finish() override { file_.close(); }

 private:
  int height_;
  bool y4m_;
  OutputFile file_;
};

}  // namespace

std::unique_ptr<FrameSink> makeRawSink(const std::string& path, const StreamShape& shape,
                                       bool y4m) {
  return std::make_unique<RawSink>(path, shape, y4m);
}

}  // namespace xelk::tools
