// SPDX-License-Identifier: GPL-2.0-or-later
// Test streams made with the ffmpeg command-line tool, and ffmpeg's own decodes of them. Each
// file is made once per build tree and shared by the test processes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace xelk::test {

struct StreamRecipe {
  std::string name;  // file name, with the container's extension
  int width;
  int height;
  int frames;
  std::string encoder;  // ffmpeg output options: codec and its settings
  int rate = 15;
  // ffmpeg decoder options that match a decode of the bare planes, which have lost the
  // stream's encoder identification (xvid streams: the standard inverse DCT).
  std::string bareDecoderOptions = "";
};

void PrintTo(const StreamRecipe& recipe, std::ostream* out);

// The path of the stream, made if it is not there yet.
std::string makeStream(const StreamRecipe& recipe);

// One picture as planes laid end to end: Y, then U, then V, each without padding.
using RawPicture = std::vector<uint8_t>;

// ffmpeg's single-threaded decode of `path`, through the libpostproc filter `ppFilter` when
// that is not empty (with the decoder's quantisers exported for it).
std::vector<RawPicture> ffmpegDecode(const std::string& path, const std::string& ppFilter = "",
                                     const std::string& decoderOptions = "");

// The first frame of the stream exactly as the container holds it.
std::vector<uint8_t> firstPacket(const std::string& path);

// The stream's frames as stored, and as bare planes (everything before the plane start code
// removed).
std::vector<std::vector<uint8_t>> storedFrames(const std::string& path);
std::vector<std::vector<uint8_t>> barePlanes(const std::string& path);

// Runs a shell command; true when it exits with 0.
bool run(const std::string& command);

// The folder where the streams are made.
std::string dataDirectory();

}  // namespace xelk::test
