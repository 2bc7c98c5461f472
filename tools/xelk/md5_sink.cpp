// SPDX-License-Identifier: GPL-2.0-or-later
// One line per frame: the frame number and the MD5 of its visible Y, U and V planes.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/xelk/frame_sink.h"

extern "C" {
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

namespace xelk::tools {

namespace {

class Md5Sink : public FrameSink {
 public:
  Md5Sink(const std::string& path, const StreamShape& shape)
      : path_(path), height_(shape.height), md5_(av_md5_alloc()) {
    file_ = path == "-" ? stdout : std::fopen(path.c_str(), "w");
    if (file_ == nullptr)
      throw CommandError(path, std::string("cannot create: ") + std::strerror(errno));
    if (md5_ == nullptr) throw CommandError(path, "out of memory");
  }
  ~Md5Sink() override {
    if (file_ != nullptr && file_ != stdout) std::fclose(file_);
    av_free(md5_);
  }

  void write(const divx_picture& picture, int index) override {
    av_md5_init(md5_);
    forEachVisibleRow(picture, height_,
                      [&](const uint8_t* row, size_t bytes) { av_md5_update(md5_, row, bytes); });
    uint8_t digest[16];
    av_md5_final(md5_, digest);
    std::fprintf(file_, "%d ", index);
    for (uint8_t byte : digest) std::fprintf(file_, "%02x", byte);
    std::fputc('\n', file_);
  }

  void finish() override {
    bool failed = std::ferror(file_) != 0;
    failed = (file_ == stdout ? std::fflush(file_) : std::fclose(file_)) != 0 || failed;
    file_ = nullptr;
    if (failed) throw CommandError(path_, "cannot write");
  }

 private:
  std::string path_;
  int height_;
  AVMD5* md5_;
  std::FILE* file_;
};

}  // namespace

std::unique_ptr<FrameSink> makeMd5Sink(const std::string& path, const StreamShape& shape) {
  return std::make_unique<Md5Sink>(path, shape);
}

}  // namespace xelk::tools
