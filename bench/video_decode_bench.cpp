// SPDX-License-Identifier: GPL-2.0-or-later
// Decoding streams through the video module's table entry against libavcodec called directly
// on the same frames: a 720 x 576 simple-profile stream of 300 frames, plain and with
// post-processing level 50 (against libavcodec plus pp_postprocess called directly), and a
// 1280 x 720 stream with two B-planes between references (display order: both sides drain the
// picture held back at the end). Rounds alternate between the two sides; the fastest round of
// each counts. Prints the ratios (module / direct).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "toolkit/video_source.h"
#include "xelk/divx.h"
#include "xelk/module_host.h"
#include "xelk/typed_call.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/video_enc_params.h>
#include <libpostproc/postprocess.h>
}

namespace {

using Frames = std::vector<std::vector<uint8_t>>;
constexpr int kRounds = 7;

// One test clip. The encoder string goes into the ffmpeg command as it stands, and the width and
// height also size the decoders' buffers, so they must match the file.
struct Stream {
  const char* file;
  int width;
  int height;
  int frames;
  const char* encoder;
};

constexpr Stream kSimple{"xelk_video_bench_720x576.avi", 720, 576, 300,
                         "-c:v mpeg4 -b:v 2500k -g 30"};
constexpr Stream kBFrames{"xelk_video_bench_1280x720_bf2.avi", 1280, 720, 150,
                          "-c:v mpeg4 -b:v 4000k -bf 2 -g 30"};

// Returns the clip's path and encodes it only if no file of that name exists. The name is the only
// thing checked, so a changed size, length or encoder setting needs a new file name too.
std::string makeStream(const Stream& stream) {
  std::string path = std::filesystem::temp_directory_path() / stream.file;
  if (!std::filesystem::exists(path)) {
    // The clip is encoded under a .part name and renamed only if ffmpeg succeeds, so an
    // interrupted run leaves no half-written file to be reused later. The .part ending says
    // nothing about the container, hence the explicit -f avi.
    std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=" +
                          std::to_string(stream.width) + "x" + std::to_string(stream.height) +
                          ":rate=15 -frames:v " + std::to_string(stream.frames) + " " +
                          stream.encoder + " -f avi " + path + ".part && mv " + path + ".part " +
                          path;
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "cannot make %s\n", path.c_str());
      std::exit(1);
    }
  }
  return path;
}

// Loads the whole clip into memory ahead of time, which keeps file access and container parsing
// out of the timed rounds.
Frames readFrames(const std::string& path) {
  xelk::tools::VideoSource source(path);
  Frames frames;
  std::vector<uint8_t> frame;
  while (source.nextFrame(frame)) frames.push_back(frame);
  return frames;
}

double seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// The module through its exported table entries, as the call server calls them.
double moduleRound(const PPCFunction* table, const Stream& stream, const Frames& frames,
                   int level) {
  const int32_t parameters[2] = {level, 0};
  // Entries take their arguments as an array of eight words; those not listed are zero.
  uintptr_t init[8] = {uintptr_t(stream.width), uintptr_t(stream.height),
                       reinterpret_cast<uintptr_t>(parameters)};
  // Initialisation stays outside the clock, as the constructor does on the direct side.
  table[XELK_FUNCTION(divx_init)::index](init);
  divx_picture picture{};
  uint32_t sum = 0;
  auto start = std::chrono::steady_clock::now();
  for (const std::vector<uint8_t>& frame : frames) {
    uintptr_t decode[8] = {reinterpret_cast<uintptr_t>(frame.data()), frame.size(),
                           reinterpret_cast<uintptr_t>(&picture)};
    table[XELK_FUNCTION(divx_decode)::index](decode);
    sum += picture.y_plane[0];
  }
  // A null address with size 0 asks for pictures still held back; the loop ends at the first
  // status other than kDivxDecoded. Without it, a stream with B-planes would be measured one
  // picture short.
  uintptr_t drain[8] = {0, 0, reinterpret_cast<uintptr_t>(&picture)};
  while (int32_t(table[XELK_FUNCTION(divx_decode)::index](drain)) == kDivxDecoded) {
    sum += picture.y_plane[0];
  }
  double elapsed = seconds(std::chrono::steady_clock::now() - start);
  uintptr_t none[8] = {};
  table[XELK_FUNCTION(divx_deinit)::index](none);
  // Uses the sum so that the reads feeding it are not dropped. Three hundred samples of at most
  // 255 add up to 76,500, far from the value tested, so nothing is printed.
  if (sum == 0xFFFFFFFF) std::puts("");
  return elapsed;
}

// libavcodec called directly, with libpostproc behind it when `filters` is given.
class Direct {
 public:
  // Keeps a reference to the stream, which must outlive this object. Without filters, post_ stays
  // null, and receive() takes that as the sign to skip post-processing.
  Direct(const Stream& stream, const char* filters) : stream_(stream) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    context_ = avcodec_alloc_context3(codec);
    // One thread, so that the time is not spread over several cores.
    context_->thread_count = 1;
    // Has to be set before the decoder is opened; it makes frames carry the quantisers that
    // filter() looks for.
    if (filters) context_->export_side_data |= AV_CODEC_EXPORT_DATA_VIDEO_ENC_PARAMS;
    avcodec_open2(context_, codec, nullptr);
    decoded_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (filters) {
      post_ = pp_get_context(stream.width, stream.height, PP_FORMAT_420 | PP_CPU_CAPS_AUTO);
      mode_ = pp_get_mode_by_name_and_quality(filters, PP_QUALITY_MAX);
    }
    // A 4:2:0 picture takes width × height × 3 / 2 bytes, 622,080 at 720 × 576. The 256 extra
    // bytes leave 64 in front of the planes and 192 behind them.
    display_.resize(size_t(stream.width) * stream.height * 3 / 2 + 256);
    // Macroblocks are 16 pixels wide and a partial one counts as whole: 720 gives 45 columns, 1280
    // gives 80.
    columns_ = (stream.width + 15) / 16;
    // Each row has one spare entry, so the row stride is columns_ + 1: 46 × 36 = 1,656 entries at
    // 720 × 576.
    quantisers_.resize(size_t(columns_ + 1) * ((stream.height + 15) / 16));
  }
  ~Direct() {
    if (mode_) pp_free_mode(mode_);
    if (post_) pp_free_context(post_);
    av_packet_free(&packet_);
    av_frame_free(&decoded_);
    avcodec_free_context(&context_);
  }

  double round(const Frames& frames) {
    uint32_t sum = 0;
    auto start = std::chrono::steady_clock::now();
    for (const std::vector<uint8_t>& frame : frames) {
      // The packet gets its own buffer, with the padding behind the data that the decoder
      // requires; the frame vectors have none. That is why the data is copied, and the copy is
      // part of the measured time.
      av_new_packet(packet_, int(frame.size()));
      std::memcpy(packet_->data, frame.data(), frame.size());
      avcodec_send_packet(context_, packet_);
      av_packet_unref(packet_);
      sum += receive();
    }
    // A null packet starts draining, and the receive() after it fetches the one picture held back.
    // The flush then takes the decoder out of its drained state, so that it could accept packets
    // again.
    avcodec_send_packet(context_, nullptr);
    sum += receive();
    avcodec_flush_buffers(context_);
    double elapsed = seconds(std::chrono::steady_clock::now() - start);
    if (sum == 0xFFFFFFFF) std::puts("");
    return elapsed;
  }

 private:
  uint32_t receive() {
    // With B-planes the decoder may have no picture ready after a packet; that is normal and adds
    // 0 to the sum.
    if (avcodec_receive_frame(context_, decoded_) != 0) return 0;
    uint32_t sample = decoded_->data[0][0];
    if (post_) filter();
    av_frame_unref(decoded_);
    return sample;
  }

  void filter() {
    const int width = stream_.width, height = stream_.height;
    // The picture held back to the end of a stream comes without quantisers.
    const AVFrameSideData* side = av_frame_get_side_data(decoded_, AV_FRAME_DATA_VIDEO_ENC_PARAMS);
    if (side != nullptr) {
      auto* parameters = reinterpret_cast<AVVideoEncParams*>(side->data);
      for (unsigned i = 0; i < parameters->nb_blocks; ++i) {
        // Skips the spare entry at the end of each row. With 45 columns, block 47 is row 1, column
        // 2, and goes to entry 1 × 46 + 2 = 48. The value is the picture's base quantiser plus the
        // block's own difference.
        quantisers_[i / columns_ * (columns_ + 1) + i % columns_] =
            int8_t(parameters->qp + av_video_enc_params_block(parameters, i)->delta_qp);
      }
    }
    // Luma starts at byte 64, and each chroma plane is a quarter of its size: at 720 × 576 the
    // planes start at 64, 414,784 and 518,464.
    uint8_t* out[3] = {display_.data() + 64, display_.data() + 64 + width * height,
                       display_.data() + 64 + width * height * 5 / 4};
    const int outStrides[3] = {width, width / 2, width / 2};
    // Without side data the quantiser table is null, its stride 0 and the QP2 flag left off; the
    // three must change together.
    pp_postprocess(const_cast<const uint8_t**>(decoded_->data), decoded_->linesize, out, outStrides,
                   width, height, side ? quantisers_.data() : nullptr, side ? columns_ + 1 : 0,
                   mode_, post_,
                   side ? decoded_->pict_type | PP_PICT_TYPE_QP2 : decoded_->pict_type);
  }

  const Stream& stream_;
  AVCodecContext* context_ = nullptr;
  AVFrame* decoded_ = nullptr;
  AVPacket* packet_ = nullptr;
  pp_context* post_ = nullptr;
  pp_mode* mode_ = nullptr;
  std::vector<uint8_t> display_;
  std::vector<int8_t> quantisers_;
  int columns_ = 0;
};

void compare(const char* name, const PPCFunction* table, const Stream& stream, const Frames& frames,
             int level, const char* filters) {
  // Larger than any real round in seconds, so the first round always replaces it.
  double module = 1e9, direct = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    module = std::min(module, moduleRound(table, stream, frames, level));
    // A new decoder for every round, matching the init and deinit of each module round; building
    // it is not timed.
    Direct side(stream, filters);
    direct = std::min(direct, side.round(frames));
  }
  // A ratio above 1 means the module is slower: 300 ms against 250 ms prints 1.200.
  std::printf("%-44s module %7.2f ms  direct %7.2f ms  ratio %.3f\n", name, module * 1e3,
              direct * 1e3, module / direct);
}

}  // namespace

int main() {
  Frames simple = readFrames(makeStream(kSimple));
  Frames bFrames = readFrames(makeStream(kBFrames));
  PPCObject* object = PPCLoadObject(xelk::modulePath(XELK_VIDEO_MODULE_FILE).c_str());
  if (object == nullptr) {
    std::fprintf(stderr, "%s\n", PPCGetLoadError());
    return 1;
  }
  // The table belongs to the loaded module, so every compare() has to come before the unload.
  const PPCFunction* table = PPCGetObjectFunctionTable(object);
  std::printf("%zu frames of %dx%d, %zu frames of %dx%d with B-planes, best of %d rounds\n",
              simple.size(), kSimple.width, kSimple.height, bFrames.size(), kBFrames.width,
              kBFrames.height, kRounds);
  compare("720x576, post-processing off", table, kSimple, simple, 0, nullptr);
  // Level and filter string describe the same work for the two sides and must be changed together,
  // or the ratio compares different filtering.
  compare("720x576 + level 50 (hb:c/vb:c/dr:c)", table, kSimple, simple, 50, "hb:c/vb:c/dr:c");
  compare("1280x720 B-planes, post-processing off", table, kBFrames, bFrames, 0, nullptr);
  compare("1280x720 B-planes + level 50", table, kBFrames, bFrames, 50, "hb:c/vb:c/dr:c");
  PPCUnLoadObject(object);
  return 0;
}
