// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/xelk/frame_sink.h"

#include "toolkit/frame_names.h"
#include "toolkit/output_file.h"

namespace xelk::tools {

// The order of the tests decides: with md5 set even "out.y4m" receives MD5 lines, and "f%d.y4m" is
// a pattern first, so it gives PNG pictures. The last argument of makeRawSink selects Y4M over
// bare planes.
std::unique_ptr<FrameSink> makeFrameSink(const std::string& path, bool md5,
                                         const StreamShape& shape) {
  if (md5) return makeMd5Sink(path, shape);
  if (isFramePattern(path)) return makePngSink(path, shape);
  if (hasExtension(path, ".y4m")) return makeRawSink(path, shape, true);
  if (hasExtension(path, ".yuv")) return makeRawSink(path, shape, false);
  if (isStandardOutput(path)) return makeRawSink(path, shape, true);
  throw CommandError(path,
                     "unknown output kind (use .y4m, .yuv, a PNG pattern such as frame%04d.png, "
                     "- for Y4M on standard output, or --md5)");
}

}  // namespace xelk::tools
