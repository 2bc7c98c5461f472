// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/video/test_streams.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "toolkit/video_source.h"

namespace xelk::test {

namespace {

// Produces test streams and their reference decodes by running ffmpeg through the shell, and reads
// them back as stored frames or raw pictures. makeStream and ffmpegDecode each build a command
// that lacks only its output path and pass it to madeOnce, whose recipe is that command's text.
// ffmpegDecode adds the stream's own recipe to its key text, so it relies on makeStream having run
// first. The other readers take packets or frames from a VideoSource.
std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes `path` with `make(temporary)` unless it was made before from the same `recipe` (kept
// beside it, so a file left by a build whose recipe differed is made anew); the lock keeps test
// processes that run at once from making it twice, the rename from reading it half made.
std::string madeOnce(const std::string& path, const std::string& recipe,
                     const std::function<bool(const std::string&)>& make) {
  // The lock sits on a file of its own: the rename below replaces the file at path, and a lock on
  // the replaced file would not hold back a process that opens the new one. Closing the descriptor
  // releases it.
  int lock = ::open((path + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path);
  // A missing recipe file reads as empty, which matches no ffmpeg command, so the file is made.
  const std::vector<uint8_t> made = readFile(path + ".recipe");
  if (!std::filesystem::exists(path) || std::string(made.begin(), made.end()) != recipe) {
    std::string temporary = path + ".part";
    if (!make(temporary)) {
      ::close(lock);
      throw std::runtime_error("cannot make " + path);
    }
    // The recipe is written last: if the process stops between the two steps, a recipe that did
    // not match still does not, and the next run makes the file again.
    std::filesystem::rename(temporary, path);
    std::ofstream(path + ".recipe", std::ios::binary) << recipe;
  }
  ::close(lock);
  return path;
}

// The muxer for a file name's extension.
std::string muxer(const std::string& name) {
  // The output is written under a name ending in .part, which does not tell ffmpeg the container,
  // so -f has to name it.
  if (name.ends_with(".mp4")) return "mp4";
  if (name.ends_with(".mov")) return "mov";
  if (name.ends_with(".m4v")) return "m4v";
  return "avi";
}

}  // namespace

std::string dataDirectory() {
  std::string directory = XELK_TEST_DATA_DIR;
  std::filesystem::create_directories(directory);
  return directory;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string makeStream(const StreamRecipe& recipe) {
  std::string path = dataDirectory() + "/" + recipe.name;
  const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=" +
                              std::to_string(recipe.width) + "x" + std::to_string(recipe.height) +
                              ":rate=" + std::to_string(recipe.rate) + " -frames:v " +
                              std::to_string(recipe.frames) + " " + recipe.encoder + " -f " +
                              muxer(recipe.name) + " ";
  return madeOnce(path, command,
                  [&](const std::string& temporary) { return run(command + temporary); });
}

void PrintTo(const StreamRecipe& recipe, std::ostream* out) { *out << recipe.name; }

std::vector<RawPicture> ffmpegDecode(const std::string& path, const std::string& ppFilter,
                                     const std::string& decoderOptions) {
  std::string key = ppFilter + decoderOptions;
  // The key becomes part of a file name, where a slash would start a directory: the filter hb/vb
  // gives a name ending in .hb_vb.yuv.
  for (char& c : key) {
    if (c == '/' || c == '|' || c == ':' || c == ' ') c = '_';
  }
  std::string raw = path + (key.empty() ? "" : "." + key) + ".yuv";
  const std::string filter = ppFilter.empty() ? "" : " -vf 'pp=" + ppFilter + "'";
  const std::string command =
      "ffmpeg -nostdin -loglevel error -y -threads 1 " + decoderOptions +
      std::string(ppFilter.empty() ? "" : " -export_side_data venc_params") + " -i " + path +
      filter + " -fps_mode passthrough -f rawvideo -pix_fmt yuv420p ";
  // The stream's own recipe is part of its decode's: a stream made anew is decoded anew.
  const std::vector<uint8_t> stream = readFile(path + ".recipe");
  madeOnce(raw, command + std::string(stream.begin(), stream.end()),
           [&](const std::string& temporary) { return run(command + temporary); });
  tools::VideoSource source(path);
  // In yuv420p a full luma plane is followed by two quarter-size chroma planes: 320 x 240 takes
  // 76800 * 3 / 2 = 115200 bytes.
  size_t pictureBytes = size_t(source.width()) * source.height() * 3 / 2;
  std::vector<uint8_t> all = readFile(raw);
  std::vector<RawPicture> pictures;
  for (size_t at = 0; at + pictureBytes <= all.size(); at += pictureBytes) {
    pictures.emplace_back(all.begin() + at, all.begin() + at + pictureBytes);
  }
  return pictures;
}

std::vector<uint8_t> firstPacket(const std::string& path) {
  tools::VideoSource source(path);
  std::vector<uint8_t> packet;
  source.nextPacket(packet);
  return packet;
}

std::vector<std::vector<uint8_t>> storedFrames(const std::string& path) {
  tools::VideoSource source(path);
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> frame;
  while (source.nextFrame(frame)) frames.push_back(frame);
  return frames;
}

std::vector<std::vector<uint8_t>> barePlanes(const std::string& path) {
  std::vector<std::vector<uint8_t>> frames = storedFrames(path);
  for (std::vector<uint8_t>& frame : frames) {
    // Adding 4 to i instead of subtracting it from the size keeps the unsigned bound from wrapping
    // on frames shorter than four bytes. The first match wins and the start code itself stays; a
    // frame without one is kept whole.
    for (size_t i = 0; i + 4 <= frame.size(); ++i) {
      if (frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 1 && frame[i + 3] == 0xB6) {
        frame.erase(frame.begin(), frame.begin() + static_cast<ptrdiff_t>(i));
        break;
      }
    }
  }
  return frames;
}

}  // namespace xelk::test
