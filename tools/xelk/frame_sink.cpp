// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/xelk/frame_sink.h"

#include "toolkit/frame_names.h"

namespace xelk::tools {

std::unique_ptr<FrameSink> makeFrameSink(const std::string& path, bool md5,
                                         const StreamShape& shape) {
  if (md5 || path == "-") return makeMd5Sink(path, shape);
  if (isFramePattern(path)) return makePngSink(path, shape);
  if (path.ends_with(".y4m")) return makeRawSink(path, shape, true);
  if (path.ends_with(".yuv")) return makeRawSink(path, shape, false);
  throw CommandError(path,
                     "unknown output kind (use .y4m, .yuv, a PNG pattern such as frame%04d.png, "
                     "or --md5)");
}

}  // namespace xelk::tools
