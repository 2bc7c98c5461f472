// Animations written as video files with libavcodec and libavformat, the kind told by the
// name's extension: ".mp4" and ".mkv" hold H.264 (libx264, where the FFmpeg build has it) or
// else MPEG-4 video in 4:2:0; ".gif" holds the frames' pens with their colours as they are
// (RGB15 frames through a palette fitted to the first frame); ".y4m" holds 4:4:4 planes,
// uncompressed. Colours are converted to BT.601 studio-range YUV, and tagged so.
//
// The file is written under a temporary name beside the path and takes the path's name only
// once it is complete: a write that fails leaves no file that looks finished, and a file
// already at the path stays as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/png_file.h"

namespace xelk::tools {

// True when the path's extension (letters in any case) is one the writer makes.
bool isVideoPath(const std::string& path);

class VideoWriter {
 public:
  // Starts a video of width × height frames at `fps` frames a second; throws CommandError
  // naming `path` when it cannot be made (an unknown extension, odd sides for 4:2:0, a file
  // that cannot be created, an encoder that refuses the settings).
  VideoWriter(const std::string& path, uint32_t width, uint32_t height, uint32_t fps);
  ~VideoWriter();  // removes the temporary file of a video not finished
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Adds a frame of CLUT8 pens, row after row, shown with `colours`.
  void addPens(const uint8_t* pens, const PenColours& colours);
  // Adds a frame of RGB15 pixels (0RRRRRGGGGGBBBBB), row after row.
  void addRgb15(const uint16_t* pixels);
  // Drains the encoder, ends the file and gives it its name; throws CommandError naming the
  // path when the file could not be written completely.
  void finish();

  // The encoder's name, such as "libx264", "mpeg4" or "gif".
  std::string encoderName() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace xelk::tools
