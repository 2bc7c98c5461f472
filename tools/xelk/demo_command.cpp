// `xelk demo`: renders the built-in demo scene in the 8-bit colour model into an indexed PNG
// picture that carries the scene's palette, or in the 15-bit model into a truecolour PNG (each
// channel widened to 8 bits), or a numbered series of them or a video with the camera orbiting
// the scene.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/command_error.h"
#include "toolkit/demo_light_effect.h"
#include "toolkit/demo_scene.h"
#include "toolkit/engine_module.h"
#include "toolkit/output_file.h"
#include "tools/xelk/command.h"
#include "tools/xelk/progress.h"
#include "tools/xelk/render_sink.h"
#include "tools/xelk/render_threads.h"

namespace xelk::tools {

namespace {

// The orbit a saved scene file carries when --frames does not say.
constexpr uint32_t kSavedOrbitFrames = 100;

// Filled in by the option parser and read later by the action; the values here are the defaults
// when an option is not given.
struct DemoOptions {
  std::string output = "xelk-demo.png";
  std::string save;
  uint32_t width = 640, height = 480;
  uint32_t frames = 1;
  uint32_t threads = 1;
  bool framesGiven = false;
  uint32_t fps = 25;
  std::string model = "clut8";

  // The parser admits only "clut8" and "rgb15", so anything but "rgb15" means clut8.
  uint32_t colorModel() const { return model == "rgb15" ? XELK_RGB15 : XELK_CLUT8; }
};

// The path is reported only after close() has returned, so a write that throws is never announced
// as done.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  OutputFile file(path);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size()) {
    throw CommandError(path, "cannot be written");
  }
  file.close();
  reportWritten(path);
}

// The scene file, the light-effect file its flare comes from and its maps, for `xelk render`
// and `xelk info`.
int saveDemo(const DemoOptions& options) {
  std::error_code error;
  std::filesystem::create_directories(options.save, error);
  // The error code from create_directories is not looked at; this test decides instead, and it
  // accepts a folder that already existed as well as a new one.
  if (!std::filesystem::is_directory(options.save)) {
    throw CommandError(options.save, "is not a folder and cannot be made one");
  }
  std::unique_ptr<ModuleHost> engine = startEngine();
  const std::filesystem::path folder(options.save);
  writeBytes((folder / "demo.xelk").string(),
             demoSceneImage(*engine, options.framesGiven ? options.frames : kSavedOrbitFrames,
                            options.colorModel()));
  writeBytes((folder / kDemoLightEffectFile).string(), demoLightEffectImage(*engine));
  for (const MapPicture& map : demoMaps()) writeBytes((folder / map.name).string(), map.bytes);
  return 0;
}

int renderDemo(const DemoOptions& options) {
  if (!options.save.empty()) return saveDemo(options);
  // Declared before the scene, which is built on it, so that it is destroyed after the scene.
  std::unique_ptr<ModuleHost> engine = startEngine();
  useRenderThreads(*engine, options.threads);
  DemoScene demo(*engine, options.width, options.height, options.frames, options.colorModel());
  // The sink takes its size from the scene, so the scene has to exist first.
  RenderSink sink(options.output, demo.width(), demo.height(), options.fps);
  Progress progress("xelk demo", options.frames);
  for (uint32_t index = 0; index < options.frames; ++index) {
    progress.frame(index, index);
    demo.setFrame(index);
    demo.render([&] { progress.show(); });
    // The colour model picks the buffer: 16-bit pixels for rgb15, else pens with the scene's
    // colours. A returned name is an output to report, and the progress display is ended before
    // that line is printed.
    const std::optional<std::string> written =
        options.colorModel() == XELK_RGB15 ? sink.addRgb15(index, demo.pixels16())
                                           : sink.addPens(index, demo.pens(), demo.colours());
    if (written) {
      progress.finish();
      reportWritten(*written);
    }
  }
  // An output that is complete only at the end is named here instead of in the loop.
  if (const std::optional<std::string> written = sink.finish()) {
    progress.finish();
    reportWritten(*written);
  }
  return 0;
}

}  // namespace

void addDemoCommand(CLI::App& app, CommandAction& action) {
  // Shared because the parser writes to the options, and the callback reads them, after this
  // function has returned.
  auto options = std::make_shared<DemoOptions>();
  auto size = std::make_shared<std::string>("640x480");
  CLI::App* demo = app.add_subcommand("demo", "render the built-in demo scene to a PNG picture");
  demo->add_option("-o,--output", options->output,
                   "the PNG picture, or with --frames a pattern such as out/%04d.png or a video "
                   "(.mp4, .mkv, .gif, .y4m)")
      ->capture_default_str();
  demo->add_option("--size", *size, "the picture's size, WxH")->capture_default_str();
  demo->add_option("--fps", options->fps, "a video's frames a second")
      ->check(CLI::Range(1u, 1000u))
      ->capture_default_str();
  CLI::Option* frames =
      demo->add_option("--frames", options->frames, "render N frames of the camera orbiting the scene")
          ->check(CLI::Range(1u, 100000u));
  demo->add_option("--model", options->model,
                   "clut8: 8-bit pens, an indexed PNG; rgb15: 15-bit colour with filtered "
                   "textures, a truecolour PNG")
      ->check(CLI::IsMember({"clut8", "rgb15"}))
      ->capture_default_str();
  addThreadsOption(*demo, options->threads);
  demo->add_option("--save", options->save,
                   "write the scene file DIR/demo.xelk (an orbit of --frames keys, else 100), its "
                   "light-effect file DIR/flare.xelk and their ILBM maps instead of rendering");
  // Runs during parsing, checks what concerns several options together, and only stores the work.
  // `action` is held by reference, so it must outlive the parse.
  demo->callback([options, size, frames, &action] {
    options->framesGiven = frames->count() != 0;
    if (!parseSize(*size, options->width, options->height)) {
      throw CLI::ValidationError("--size", "'" + *size + "' is not WxH with sides of 1 to 8192");
    }
    // Several frames need an output that can hold a series. With --save nothing is rendered, so -o
    // is not checked.
    if (options->save.empty() && options->frames > 1 && !takesSeries(options->output)) {
      throw CLI::ValidationError("-o", kSeriesOutput);
    }
    const std::string& file = options->save.empty() ? options->output : options->save;
    // The lambda keeps its own share of the options, so they last until the work is run.
    action = {file, [options] { return renderDemo(*options); }};
  });
}

}  // namespace xelk::tools
