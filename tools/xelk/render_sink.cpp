/*
 * Sends rendered frames either to one video or to PNG pictures. The constructor decides by the
 * path, and from then on whether video_ is set steers each call: frames go to the writer and
 * finish() gives its path, or each add call writes a picture and gives that path at once.
 */
#include "tools/xelk/render_sink.h"

#include "toolkit/frame_names.h"

namespace xelk::tools {

bool takesSeries(const std::string& path) { return isFramePattern(path) || isVideoPath(path); }

RenderSink::RenderSink(const std::string& path, uint32_t width, uint32_t height, uint32_t fps)
    : path_(path), width_(width), height_(height) {
  if (isVideoPath(path)) video_ = std::make_unique<VideoWriter>(path, width, height, fps);
}

std::string RenderSink::picturePath(uint32_t number) const {
  return isFramePattern(path_) ? framePath(path_, number) : path_;
}

std::optional<std::string> RenderSink::addPens(uint32_t number, const uint8_t* pens,
                                               const PenColours& colours) {
  if (video_) {
    video_->addPens(pens, colours);
    return std::nullopt;
  }
  const std::string path = picturePath(number);
  writeIndexedPng(path, width_, height_, pens, colours);
  return path;
}

std::optional<std::string> RenderSink::addRgb15(uint32_t number, const uint16_t* pixels) {
  if (video_) {
    video_->addRgb15(pixels);
    return std::nullopt;
  }
  const std::string path = picturePath(number);
  // The converted pixels live until this statement ends, which covers the write. The width is
  // widened before multiplying, so the pixel count is computed as size_t.
  writeRgbPng(path, width_, height_, rgbOfRgb15(pixels, size_t(width_) * height_).data());
  return path;
}

std::optional<std::string> RenderSink::finish() {
  if (!video_) return std::nullopt;
  video_->finish();
  return path_;
}

}  // namespace xelk::tools
