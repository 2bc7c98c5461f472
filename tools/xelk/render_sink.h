// Where `xelk render` and `xelk demo` write the frames they draw: a video file (see
// toolkit/video_writer.h) for a video's name, else PNG pictures, an indexed one for CLUT8 pens
// with their palette, an RGB one for RGB15 pixels: one for each frame named by a pattern such
// as out/%04d.png, or the one picture of the path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/png_file.h"
#include "toolkit/video_writer.h"

namespace xelk::tools {

// True when the output takes a series of frames: a frame pattern or a video's name.
bool takesSeries(const std::string& path);

// What a command says of an output that does not.
inline constexpr const char* kSeriesOutput =
    "with --frames the output must be a pattern such as out/%04d.png or a video (.mp4, .mkv, .gif "
    "or .y4m)";

class RenderSink {
 public:
  // Starts the video at once (throwing CommandError when it cannot be made); PNG pictures are
  // written as frames come.
  RenderSink(const std::string& path, uint32_t width, uint32_t height, uint32_t fps);

  // Each adds the frame numbered `number` and gives the path of a picture it completed.
  std::optional<std::string> addPens(uint32_t number, const uint8_t* pens,
                                     const PenColours& colours);
  std::optional<std::string> addRgb15(uint32_t number, const uint16_t* pixels);
  // Ends the output and gives the path of a video it completed.
  std::optional<std::string> finish();

 private:
  std::string picturePath(uint32_t number) const;

  std::string path_;
  uint32_t width_, height_;
  std::unique_ptr<VideoWriter> video_;
};

}  // namespace xelk::tools
