// SPDX-License-Identifier: GPL-2.0-or-later
// A video file's frames decoded through the video module, called in its own task: the file
// opened and its size checked, the decoder set up and released, and in grey mode neutral
// chrominance planes put in the pictures' place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/video_source.h"
#include "xelk/divx.h"
#include "xelk/module_host.h"

namespace xelk::tools {

// Opens the file; throws CommandError naming it when it cannot be used.
std::unique_ptr<VideoSource> openSource(const std::string& path);
// Throws CommandError naming the file when the module does not decode its size.
void checkSize(const std::string& path, const VideoSource& source);

class StreamDecoder {
 public:
  // Starts the module and sets its decoder up for the source's size; throws CommandError.
  StreamDecoder(const std::string& input, const VideoSource& source, int postLevel, bool grey);
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // The module's result for the frame (xelk/divx.h), picture() described accordingly.
  int32_t decode(const std::vector<uint8_t>& frame);
  // The next picture held back for display order; false when none is left.
  bool nextHeldBack();
  const divx_picture& picture();

 private:
  std::unique_ptr<ModuleHost> video_;
  bool grey_;
  uint32_t chromaStride_ = 0;
  std::vector<uint8_t> neutral_;
  divx_picture picture_{};
};

}  // namespace xelk::tools
