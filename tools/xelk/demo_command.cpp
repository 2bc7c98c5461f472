// `xelk demo`: renders the built-in demo scene in the 8-bit colour model into an indexed PNG
// picture that carries the scene's palette, or in the 15-bit model into a truecolour PNG (each
// channel widened to 8 bits), or a numbered series of them with the camera orbiting the scene.
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "toolkit/demo_scene.h"
#include "toolkit/engine_module.h"
#include "toolkit/frame_names.h"
#include "toolkit/output_file.h"
#include "toolkit/png_file.h"
#include "tools/xelk/command.h"

namespace xelk::tools {

namespace {

constexpr uint32_t kLargestSide = 8192;

struct DemoOptions {
  std::string output = "xelk-demo.png";
  uint32_t width = 640, height = 480;
  uint32_t frames = 1;
  std::string model = "clut8";
};

// One side: decimal digits only, 1 .. kLargestSide; a number too large for 32 bits is refused,
// not wrapped.
bool parseSide(const char* first, const char* last, uint32_t& side) {
  const auto [end, error] = std::from_chars(first, last, side);
  return first != last && error == std::errc() && end == last && side != 0 && side <= kLargestSide;
}

// "WxH" with both sides 1 .. kLargestSide.
bool parseSize(const std::string& text, uint32_t& width, uint32_t& height) {
  const size_t cross = text.find('x');
  if (cross == std::string::npos) return false;
  const char* begin = text.data();
  uint32_t w = 0, h = 0;
  if (!parseSide(begin, begin + cross, w) || !parseSide(begin + cross + 1, begin + text.size(), h)) {
    return false;
  }
  width = w, height = h;
  return true;
}

// On a terminal: which frame is being drawn and how long the render call has run.
class Progress {
 public:
  explicit Progress(uint32_t frames) : frames_(frames), shown_(isatty(STDERR_FILENO) == 1) {}
  ~Progress() { finish(); }

  // Ends the line, so that what follows starts on a line of its own.
  void finish() {
    if (shown_ && drawn_) std::fprintf(stderr, "\n");
    drawn_ = false;
  }

  void frame(uint32_t index) {
    index_ = index;
    started_ = std::chrono::steady_clock::now();
    show();
  }

  void show() {
    if (!shown_) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    std::fprintf(stderr, "\rxelk demo: frame %u of %u, %.1f s", index_ + 1, frames_, seconds);
    std::fflush(stderr);
    drawn_ = true;
  }

 private:
  uint32_t frames_;
  bool shown_;
  bool drawn_ = false;
  uint32_t index_ = 0;
  std::chrono::steady_clock::time_point started_;
};

int renderDemo(const DemoOptions& options) {
  std::unique_ptr<ModuleHost> engine = startEngine();
  const bool rgb15 = options.model == "rgb15";
  DemoScene demo(*engine, options.width, options.height, rgb15 ? XELK_RGB15 : XELK_CLUT8);
  const bool numbered = isFramePattern(options.output);
  Progress progress(options.frames);
  for (uint32_t index = 0; index < options.frames; ++index) {
    progress.frame(index);
    demo.placeCamera(index, options.frames);
    demo.render([&] { progress.show(); });
    const std::string path = numbered ? framePath(options.output, index) : options.output;
    if (rgb15) {
      const size_t pixels = size_t(demo.width()) * demo.height();
      writeRgbPng(path, demo.width(), demo.height(), rgbOfRgb15(demo.pixels16(), pixels).data());
    } else {
      writeIndexedPng(path, demo.width(), demo.height(), demo.pens(), demo.colours());
    }
    progress.finish();
    reportWritten(path);
  }
  return 0;
}

}  // namespace

void addDemoCommand(CLI::App& app, CommandAction& action) {
  auto options = std::make_shared<DemoOptions>();
  auto size = std::make_shared<std::string>("640x480");
  CLI::App* demo = app.add_subcommand("demo", "render the built-in demo scene to a PNG picture");
  demo->add_option("-o,--output", options->output,
                   "the PNG picture, or with --frames a pattern such as out/%04d.png")
      ->capture_default_str();
  demo->add_option("--size", *size, "the picture's size, WxH")->capture_default_str();
  demo->add_option("--frames", options->frames, "render N frames of the camera orbiting the scene")
      ->check(CLI::Range(1u, 100000u));
  demo->add_option("--model", options->model,
                   "clut8: 8-bit pens, an indexed PNG; rgb15: 15-bit colour with filtered textures, a truecolour PNG")
      ->check(CLI::IsMember({"clut8", "rgb15"}))
      ->capture_default_str();
  demo->callback([options, size, &action] {
    if (!parseSize(*size, options->width, options->height)) {
      throw CLI::ValidationError("--size", "'" + *size + "' is not WxH with sides of 1 to 8192");
    }
    if (options->frames > 1 && !isFramePattern(options->output)) {
      throw CLI::ValidationError("-o", "with --frames the output must be a pattern such as out/%04d.png");
    }
    action = {options->output, [options] { return renderDemo(*options); }};
  });
}

}  // namespace xelk::tools
