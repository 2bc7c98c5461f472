// SPDX-License-Identifier: GPL-2.0-or-later
// One line per frame: the frame number and the MD5 of its visible Y, U and V planes.
#include <cstdio>

#include "toolkit/output_file.h"
#include "tools/xelk/frame_sink.h"

extern "C" {
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

namespace xelk::tools {

namespace {

// Feeds the visible rows of a picture to one MD5 and prints the frame's index and digest as a
// line. The hash context is allocated once and started afresh for each frame, so no digest depends
// on the frames before it. finish() closes the file and comes after the last write().
class Md5Sink : public FrameSink {
 public:
  Md5Sink(const std::string& path, const StreamShape& shape)
      : height_(shape.height), file_(path), md5_(av_md5_alloc()) {
    if (md5_ == nullptr) throw CommandError(path, "out of memory");
  }
  ~Md5Sink() override { av_free(md5_); }

  void write(const divx_picture& picture, int index) override {
    av_md5_init(md5_);
    // Only visible bytes are hashed, so padding in the picture's buffers cannot change the digest.
    forEachVisibleRow(picture, height_,
                      [&](const uint8_t* row, size_t bytes) { av_md5_update(md5_, row, bytes); });
    uint8_t digest[16];
    av_md5_final(md5_, digest);
    std::fprintf(file_.stream(), "%d ", index);
    for (uint8_t byte : digest) std::fprintf(file_.stream(), "%02x", byte);
    std::fputc('\n', file_.stream());
  }

  void finish() override { file_.close(); }

 private:
  int height_;
  OutputFile file_;
  AVMD5* md5_;
};

}  // namespace

std::unique_ptr<FrameSink> makeMd5Sink(const std::string& path, const StreamShape& shape) {
  return std::make_unique<Md5Sink>(path, shape);
}

}  // namespace xelk::tools
