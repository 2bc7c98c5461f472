// SPDX-License-Identifier: GPL-2.0-or-later
// Raw YUV 4:2:0 output, with or without the Y4M stream and frame headers.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/xelk/frame_sink.h"

namespace xelk::tools {

namespace {

class RawSink : public FrameSink {
 public:
  RawSink(const std::string& path, const StreamShape& shape, bool y4m)
      : path_(path), height_(shape.height), y4m_(y4m), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr)
      throw CommandError(path, std::string("cannot create: ") + std::strerror(errno));
    if (y4m_) {
      std::fprintf(file_, "YUV4MPEG2 W%d H%d F%d:%d Ip A1:1 C420jpeg\n", shape.width, shape.height,
                   shape.rateNumerator, shape.rateDenominator);
    }
  }
  ~RawSink() override {
    if (file_ != nullptr) std::fclose(file_);
  }

  void write(const divx_picture& picture, int) override {
    if (y4m_) std::fputs("FRAME\n", file_);
    forEachVisibleRow(picture, height_,
                      [&](const uint8_t* row, size_t bytes) { std::fwrite(row, 1, bytes, file_); });
  }

  void finish() override {
    bool failed = std::ferror(file_) != 0;
    failed = std::fclose(file_) != 0 || failed;
    file_ = nullptr;
    if (failed) throw CommandError(path_, "cannot write");
  }

 private:
  std::string path_;
  int height_;
  bool y4m_;
  std::FILE* file_;
};

}  // namespace

std::unique_ptr<FrameSink> makeRawSink(const std::string& path, const StreamShape& shape,
                                       bool y4m) {
  return std::make_unique<RawSink>(path, shape, y4m);
}

}  // namespace xelk::tools
