// SPDX-License-Identifier: GPL-2.0-or-later
// Decoding a 720 x 576 stream of 300 frames through the video module's table entry against
// libavcodec called directly on the same frames, and with post-processing level 50 against
// libavcodec plus pp_postprocess called directly. Rounds alternate between the two sides; the
// fastest round of each counts. Prints the ratios (module / direct).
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
constexpr int kWidth = 720, kHeight = 576, kFrames = 300, kRounds = 7;

std::string makeStream() {
  std::string path = std::filesystem::temp_directory_path() / "xelk_video_bench_720x576.avi";
  if (!std::filesystem::exists(path)) {
    std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=720x576:rate=15 -frames:v " +
        std::to_string(kFrames) + " -c:v mpeg4 -b:v 2500k -g 30 -f avi " + path + ".part && mv " +
        path + ".part " + path;
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "cannot make %s\n", path.c_str());
      std::exit(1);
    }
  }
  return path;
}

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
double moduleRound(const PPCFunction* table, const Frames& frames, int level) {
  const int32_t parameters[2] = {level, 0};
  uintptr_t init[8] = {kWidth, kHeight, reinterpret_cast<uintptr_t>(parameters)};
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
  double elapsed = seconds(std::chrono::steady_clock::now() - start);
  uintptr_t none[8] = {};
  table[XELK_FUNCTION(divx_deinit)::index](none);
  if (sum == 0xFFFFFFFF) std::puts("");
  return elapsed;
}

// libavcodec called directly, with libpostproc behind it when `filters` is given.
double directRound(const Frames& frames, const char* filters) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->thread_count = 1;
  if (filters) context->export_side_data |= AV_CODEC_EXPORT_DATA_VIDEO_ENC_PARAMS;
  avcodec_open2(context, codec, nullptr);
  AVFrame* decoded = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  pp_context* post =
      filters ? pp_get_context(kWidth, kHeight, PP_FORMAT_420 | PP_CPU_CAPS_AUTO) : nullptr;
  pp_mode* mode = filters ? pp_get_mode_by_name_and_quality(filters, PP_QUALITY_MAX) : nullptr;
  std::vector<uint8_t> display(size_t(kWidth) * kHeight * 3 / 2 + 256);
  std::vector<int8_t> quantisers(46 * 36);
  uint32_t sum = 0;
  auto start = std::chrono::steady_clock::now();
  for (const std::vector<uint8_t>& frame : frames) {
    av_new_packet(packet, int(frame.size()));
    std::memcpy(packet->data, frame.data(), frame.size());
    avcodec_send_packet(context, packet);
    av_packet_unref(packet);
    if (avcodec_receive_frame(context, decoded) != 0) continue;
    sum += decoded->data[0][0];
    if (post) {
      const AVFrameSideData* side = av_frame_get_side_data(decoded, AV_FRAME_DATA_VIDEO_ENC_PARAMS);
      auto* parameters = reinterpret_cast<AVVideoEncParams*>(side->data);
      for (unsigned i = 0; i < parameters->nb_blocks; ++i) {
        quantisers[i / 45 * 46 + i % 45] =
            int8_t(parameters->qp + av_video_enc_params_block(parameters, i)->delta_qp);
      }
      uint8_t* out[3] = {display.data() + 64, display.data() + 64 + kWidth * kHeight,
                         display.data() + 64 + kWidth * kHeight * 5 / 4};
      const int outStrides[3] = {kWidth, kWidth / 2, kWidth / 2};
      pp_postprocess(const_cast<const uint8_t**>(decoded->data), decoded->linesize, out, outStrides,
                     kWidth, kHeight, quantisers.data(), 46, mode, post,
                     decoded->pict_type | PP_PICT_TYPE_QP2);
    }
    av_frame_unref(decoded);
  }
  double elapsed = seconds(std::chrono::steady_clock::now() - start);
  if (mode) pp_free_mode(mode);
  if (post) pp_free_context(post);
  av_packet_free(&packet);
  av_frame_free(&decoded);
  avcodec_free_context(&context);
  if (sum == 0xFFFFFFFF) std::puts("");
  return elapsed;
}

void compare(const char* name, const PPCFunction* table, const Frames& frames, int level,
             const char* filters) {
  double module = 1e9, direct = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    module = std::min(module, moduleRound(table, frames, level));
    direct = std::min(direct, directRound(frames, filters));
  }
  std::printf("%-34s module %7.2f ms  direct %7.2f ms  ratio %.3f\n", name, module * 1e3,
              direct * 1e3, module / direct);
}

}  // namespace

int main() {
  Frames frames = readFrames(makeStream());
  PPCObject* object = PPCLoadObject(xelk::modulePath(XELK_VIDEO_MODULE_FILE).c_str());
  if (object == nullptr) {
    std::fprintf(stderr, "%s\n", PPCGetLoadError());
    return 1;
  }
  const PPCFunction* table = PPCGetObjectFunctionTable(object);
  std::printf("%zu frames of %dx%d, best of %d rounds\n", frames.size(), kWidth, kHeight, kRounds);
  compare("decode, post-processing off", table, frames, 0, nullptr);
  compare("decode + level 50 (hb:c/vb:c/dr:c)", table, frames, 50, "hb:c/vb:c/dr:c");
  PPCUnLoadObject(object);
  return 0;
}
