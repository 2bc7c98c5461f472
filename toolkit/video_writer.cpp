/*
 * Encodes a run of pictures into a video file through FFmpeg, with the file name's extension
 * choosing container, encoder and pixel format. Frames arrive as pens or as RGB15 and take one of
 * two paths: pens go into a palette frame for GIF, RGB24 goes through swscale for the YUV kinds.
 * Both paths end in one send step that numbers the frame and drains the encoder. The output grows
 * under a temporary name and gets its real one in finish, which has to be the last call; without
 * it the destructor removes the temporary file.
 */
#include "toolkit/video_writer.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "toolkit/command_error.h"
#include "toolkit/output_file.h"
#include "toolkit/palette_fitting.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace xelk::tools {

namespace {

struct VideoKind {
  const char* extension;
  const char* muxer;
  std::array<const char*, 2> encoders;  // the first the FFmpeg build has is used
  AVPixelFormat pixels;
};

// The pixel format also steers the frame path: PAL8 takes pens as they are, the others are
// converted from RGB24. A null encoder entry is skipped in the search.
const VideoKind kKinds[] = {
    {".mp4", "mp4", {"libx264", "mpeg4"}, AV_PIX_FMT_YUV420P},
    {".mkv", "matroska", {"libx264", "mpeg4"}, AV_PIX_FMT_YUV420P},
    {".gif", "gif", {"gif", nullptr}, AV_PIX_FMT_PAL8},
    {".y4m", "yuv4mpegpipe", {"wrapped_avframe", nullptr}, AV_PIX_FMT_YUV444P},
};

const VideoKind* kindOf(const std::string& path) {
  for (const VideoKind& kind : kKinds) {
    if (hasExtension(path, kind.extension)) return &kind;
  }
  return nullptr;
}

std::string errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE];
  av_strerror(code, text, sizeof text);
  return text;
}

uint8_t widen(uint32_t channel) { return uint8_t(channel << 3 | channel >> 2); }

// Bit 15 is masked away; 0x7C00 gives 0xFF0000.
uint32_t rgbOfPixel(uint16_t pixel) {
  return uint32_t(widen(pixel >> 10 & 31)) << 16 | uint32_t(widen(pixel >> 5 & 31)) << 8 |
         widen(pixel & 31);
}

// RGB15 frames as pens: a palette fitted to the first frame's colours, each colour drawn with
// its nearest pen.
class Rgb15Pens {
 public:
  // Counts how often each of the 32768 colours occurs and uses the counts as weights. Meant to run
  // once, before penOf: pens already remembered are not cleared here.
  void fitTo(const uint16_t* pixels, size_t count) {
    std::vector<uint32_t> counts(kColours, 0);
    for (size_t i = 0; i < count; ++i) ++counts[pixels[i] & 0x7fff];
    std::vector<WeightedColour> samples;
    for (uint32_t colour = 0; colour < kColours; ++colour) {
      if (counts[colour] != 0) samples.push_back({rgbOfPixel(uint16_t(colour)), counts[colour]});
    }
    colours_ = fitPalette(samples, 256);
    fitted_ = true;
  }

  bool fitted() const { return fitted_; }
  const PenColours& colours() const { return colours_; }

  uint8_t penOf(uint16_t pixel) {
    // A reference into the table, so a pen found once is stored and later pixels of that colour
    // skip the search.
    int16_t& pen = pens_[pixel & 0x7fff];
    if (pen < 0) pen = nearestPen(rgbOfPixel(pixel));
    return uint8_t(pen);
  }

 private:
  static constexpr uint32_t kColours = 1u << 15;

  // Tries all 256 pens by squared RGB distance, at most 3 × 255² = 195075, well inside 32 bits.
  // The comparison is strict, so of equally near pens the lowest wins.
  int16_t nearestPen(uint32_t rgb) const {
    int16_t best = 0;
    int32_t bestDistance = std::numeric_limits<int32_t>::max();
    for (int16_t pen = 0; pen < 256; ++pen) {
      int32_t distance = 0;
      for (int shift : {16, 8, 0}) {
        const int32_t difference =
            int32_t(rgb >> shift & 255) - int32_t(colours_[pen] >> shift & 255);
        distance += difference * difference;
      }
      if (distance < bestDistance) best = pen, bestDistance = distance;
    }
    return best;
  }

  PenColours colours_{};
  // Signed 16 bits hold the pens 0 to 255 as well as -1 for a colour not yet looked up.
  std::vector<int16_t> pens_ = std::vector<int16_t>(kColours, -1);
  bool fitted_ = false;
};

// Must run before the encoder is opened, which is when it reads these settings. libx264 gets a
// constant-quality factor, mpeg4 a fixed quantiser of 2 expressed in lambda units; other encoders
// keep their defaults.
void setEncoderQuality(AVCodecContext* codec, const std::string& name) {
  if (name == "libx264") {
    av_opt_set(codec->priv_data, "crf", "16", 0);
    av_opt_set(codec->priv_data, "preset", "fast", 0);
  } else if (name == "mpeg4") {
    codec->flags |= AV_CODEC_FLAG_QSCALE;
    codec->global_quality = FF_QP2LAMBDA * 2;
  }
}

}  // namespace

bool isVideoPath(const std::string& path) { return kindOf(path) != nullptr; }

// Owns what FFmpeg allocates for one output. The pointers start as null, so the destructor can
// clean up wherever open stops: when the writer's constructor throws, its parts_ member is already
// complete and gets destroyed.
struct VideoWriter::Parts {
  std::string path;
  std::string temporary;
  uint32_t width = 0, height = 0;
  const VideoKind* kind = nullptr;
  const AVCodec* encoder = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  std::vector<uint8_t> rgb;  // a frame as RGB24, for the YUV kinds
  Rgb15Pens rgb15Pens;       // for GIF of RGB15 frames
  int64_t frames = 0;
  bool opened = false;  // the temporary file exists
  bool finished = false;

  ~Parts() {
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format != nullptr) {
      // The I/O context hangs on the format context and is closed first. After finish the pointer
      // is already null and this call does nothing.
      if (opened) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    if (opened && !finished) std::remove(temporary.c_str());
  }

  [[noreturn]] void fail(const std::string& what, int code) const {
    throw CommandError(path, what + ": " + errorText(code));
  }

  // The output file is created last, once encoder, sizes and settings have been accepted, so a
  // refusal up to then leaves no file on disk.
  void open(uint32_t fps) {
    for (const char* name : kind->encoders) {
      if (name != nullptr && (encoder = avcodec_find_encoder_by_name(name)) != nullptr) break;
    }
    if (encoder == nullptr) {
      throw CommandError(
          path, std::string("this FFmpeg build has no encoder for ") + kind->extension + " files");
    }
    // 4:2:0 stores one chroma sample for each 2 × 2 pixels, so 640x481 is refused. GIF and Y4M, at
    // full chroma resolution, have no such limit.
    if (kind->pixels == AV_PIX_FMT_YUV420P && (width % 2 != 0 || height % 2 != 0)) {
      throw CommandError(path, std::string("a ") + kind->extension +
                                   " video needs even sides, not " + std::to_string(width) + "x" +
                                   std::to_string(height));
    }
    // In the target's own folder, so the final rename stays within one file system; the process id
    // keeps two running processes apart. This name no longer ends in the video's extension, which
    // is why the muxer is given by name.
    temporary = path + ".partial-" + std::to_string(getpid());
    if (const int code =
            avformat_alloc_output_context2(&format, nullptr, kind->muxer, temporary.c_str());
        code < 0)
      fail("cannot make the container", code);
    codec = avcodec_alloc_context3(encoder);
    stream = avformat_new_stream(format, nullptr);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    // One check covers the four allocations; those that succeeded are released by the destructor.
    if (codec == nullptr || stream == nullptr || frame == nullptr || packet == nullptr)
      fail("cannot set up the encoder", AVERROR(ENOMEM));
    codec->width = int(width);
    codec->height = int(height);
    codec->pix_fmt = kind->pixels;
    // One tick is one frame, so the frame counter serves directly as the timestamp: at 25 frames a
    // second, frame 50 is shown at 2 s.
    codec->time_base = AVRational{1, int(fps)};
    codec->framerate = AVRational{int(fps), 1};
    // Tells players how to turn the YUV back into RGB: limited range with the BT.601 matrix, which
    // is also what swscale uses by default.
    codec->color_range = AVCOL_RANGE_MPEG;
    codec->colorspace = AVCOL_SPC_SMPTE170M;
    codec->color_primaries = AVCOL_PRI_SMPTE170M;
    codec->color_trc = AVCOL_TRC_SMPTE170M;
    // Such containers keep the codec headers once, outside the frames. The flag has to be set
    // before the encoder is opened.
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
      codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    setEncoderQuality(codec, encoder->name);
    if (const int code = avcodec_open2(codec, encoder, nullptr); code < 0)
      fail(std::string("the encoder ") + encoder->name + " refuses the settings", code);
    // Follows the opening because the encoder's headers, which the container needs, exist only
    // from then on.
    if (const int code = avcodec_parameters_from_context(stream->codecpar, codec); code < 0)
      fail("cannot set up the stream", code);
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;

    frame->format = kind->pixels;
    frame->width = int(width);
    frame->height = int(height);
    // Format and size must be set by now; the buffer is laid out from them.
    if (const int code = av_frame_get_buffer(frame, 0); code < 0)
      fail("cannot set up the frames", code);
    if (kind->pixels != AV_PIX_FMT_PAL8) {
      rgb.resize(size_t(width) * height * 3);
      // Input and output have the same size, so this changes just the pixel format. The accurate
      // and bit-exact flags favour reproducible results over speed.
      scaler = sws_getContext(int(width), int(height), AV_PIX_FMT_RGB24, int(width), int(height),
                              kind->pixels, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr,
                              nullptr, nullptr);
      if (scaler == nullptr) fail("cannot set up the colour conversion", AVERROR(EINVAL));
    }

    if (const int code = avio_open(&format->pb, temporary.c_str(), AVIO_FLAG_WRITE); code < 0)
      fail("cannot create", code);
    // Set before the header is written, so that a failure there still closes and removes the file.
    opened = true;
    if (const int code = avformat_write_header(format, nullptr); code < 0)
      fail("cannot write", code);
  }

  // Sends a frame (nullptr: the end) and writes the packets the encoder has ready.
  void encode(AVFrame* input) {
    // One frame may yield no packet or several, so the loop below runs until the encoder wants
    // more input (EAGAIN) or, after the null frame, has given out its last packet (EOF).
    if (const int code = avcodec_send_frame(codec, input); code < 0) fail("cannot encode", code);
    for (;;) {
      const int code = avcodec_receive_packet(codec, packet);
      if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return;
      if (code < 0) fail("cannot encode", code);
      // The muxer may replace the stream's time base when it writes the header. With 1/25 in the
      // codec and 1/12800 in the stream, timestamp 1 becomes 512.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's data and leaves the packet blank, ready for the next round.
      if (const int written = av_interleaved_write_frame(format, packet); written < 0)
        fail("cannot write", written);
    }
  }

  void writable() {
    // The encoder may still hold the previous picture's buffer. In that case the frame gets a new
    // one, so its data pointers and line sizes must be read after this call.
    if (const int code = av_frame_make_writable(frame); code < 0) fail("cannot encode", code);
  }

  void addPens(const uint8_t* pens, const PenColours& colours) {
    writable();
    auto* palette = reinterpret_cast<uint32_t*>(frame->data[1]);
    // PAL8 keeps its 256 entries as 32-bit ARGB in the second plane. The pens carry no alpha, so
    // full opacity is added: 0x00123456 becomes 0xFF123456.
    for (size_t pen = 0; pen < colours.size(); ++pen) palette[pen] = 0xff000000u | colours[pen];
    for (uint32_t y = 0; y < height; ++y) {
      // Copied row by row because the frame's lines may be padded beyond the width, while the pens
      // are packed.
      std::memcpy(frame->data[0] + size_t(y) * frame->linesize[0], pens + size_t(y) * width, width);
    }
    send();
  }

  void addRgb(const uint8_t* pixels) {
    writable();
    const uint8_t* source[1] = {pixels};
    const int sourceStride[1] = {int(width) * 3};
    sws_scale(scaler, source, sourceStride, 0, int(height), frame->data, frame->linesize);
    send();
  }

  void send() {
    // Counts 0, 1, 2 and so on, giving the encoder rising timestamps.
    frame->pts = frames++;
    frame->quality = codec->global_quality;  // the fixed quantiser, where one is asked for
    encode(frame);
  }
};

VideoWriter::VideoWriter(const std::string& path, uint32_t width, uint32_t height, uint32_t fps)
    : parts_(std::make_unique<Parts>()) {
  parts_->path = path;
  parts_->width = width;
  parts_->height = height;
  parts_->kind = kindOf(path);
  av_log_set_level(AV_LOG_QUIET);  // the tool reports failures in its own one line
  // Checked before open, which reads the kind without testing it for null.
  if (parts_->kind == nullptr)
    throw CommandError(path, "not a video file name (.mp4, .mkv, .gif or .y4m)");
  parts_->open(fps);
}

VideoWriter::~VideoWriter() = default;

void VideoWriter::addPens(const uint8_t* pens, const PenColours& colours) {
  Parts& parts = *parts_;
  if (parts.kind->pixels == AV_PIX_FMT_PAL8) return parts.addPens(pens, colours);
  // The YUV kinds have no palette, so each pen is looked up and spread into the RGB24 buffer,
  // which open has sized and every frame reuses.
  for (size_t i = 0, count = size_t(parts.width) * parts.height; i < count; ++i) {
    const uint32_t colour = colours[pens[i]];
    parts.rgb[3 * i] = uint8_t(colour >> 16);
    parts.rgb[3 * i + 1] = uint8_t(colour >> 8);
    parts.rgb[3 * i + 2] = uint8_t(colour);
  }
  parts.addRgb(parts.rgb.data());
}

void VideoWriter::addRgb15(const uint16_t* pixels) {
  Parts& parts = *parts_;
  const size_t count = size_t(parts.width) * parts.height;
  // The converted vector is a temporary that lives until addRgb returns; by then swscale has read
  // it.
  if (parts.kind->pixels != AV_PIX_FMT_PAL8) return parts.addRgb(rgbOfRgb15(pixels, count).data());
  // The first frame's palette stays for the whole GIF, so colours that appear later are drawn with
  // the nearest pen it has.
  if (!parts.rgb15Pens.fitted()) parts.rgb15Pens.fitTo(pixels, count);
  std::vector<uint8_t> pens(count);
  for (size_t i = 0; i < count; ++i) pens[i] = parts.rgb15Pens.penOf(pixels[i]);
  parts.addPens(pens.data(), parts.rgb15Pens.colours());
}

void VideoWriter::finish() {
  Parts& parts = *parts_;
  // Flushes the frames the encoder still holds; their packets must be written before the trailer
  // closes the container.
  parts.encode(nullptr);
  if (const int code = av_write_trailer(parts.format); code < 0) parts.fail("cannot write", code);
  // Closing writes out what is still buffered, so a full disk may show up only here. It is checked
  // before the rename, and a broken file never takes the real name.
  if (const int code = avio_closep(&parts.format->pb); code < 0) parts.fail("cannot write", code);
  if (std::rename(parts.temporary.c_str(), parts.path.c_str()) != 0)
    throw CommandError(parts.path,
                       std::string("cannot be given its name: ") + std::strerror(errno));
  // Set after the rename has succeeded; until then the destructor still removes the temporary
  // file.
  parts.finished = true;
}

std::string VideoWriter::encoderName() const { return parts_->encoder->name; }

}  // namespace xelk::tools
