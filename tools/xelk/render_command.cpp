// `xelk render`: loads a scene file through the engine, sets it to a frame (or to each frame of
// a range) and writes the picture: in the 8-bit palette model an indexed PNG carrying the
// palette, in the RGB15 model an RGB PNG; or the frames as a video file.
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/command_error.h"
#include "toolkit/engine_module.h"
#include "toolkit/file_bytes.h"
#include "toolkit/output_file.h"
#include "toolkit/palette_fitting.h"
#include "toolkit/scene_file.h"
#include "tools/xelk/command.h"
#include "tools/xelk/progress.h"
#include "tools/xelk/render_sink.h"
#include "tools/xelk/render_threads.h"
#include "tools/xelk/scene_setup.h"
#include "xelk/module_files.h"
#include "xelk/call_channel.h"
#include "xelk/color_model.h"
#include "xelk/entity_tracks.h"
#include "xelk/glow.h"
#include "xelk/lut.h"
#include "xelk/palette.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/scene_transform.h"
#include "xelk/typed_call.h"
#include "xelk/xview.h"

namespace xelk::tools {

namespace {

// Filled by the command line parser and completed by the subcommand's callback, which derives
// width and height from size, and range, first and last from --frames. Without --frames, frame
// alone says what is drawn.
struct RenderOptions {
  std::string input;
  std::string output = "xelk-render.png";
  std::string size = "640x480";
  std::string model = "clut8";
  std::string palette;
  uint32_t frame = 0;
  uint32_t threads = 1;
  uint32_t first = 0, last = 0;  // --frames A:B
  bool range = false;
  uint32_t fps = 25;
  uint32_t width = 640, height = 480;
};

// "A:B" with A ≤ B, decimal digits only.
bool parseRange(const std::string& text, uint32_t& first, uint32_t& last) {
  // The outputs may already be overwritten when this returns false, so a caller must not use them
  // then. "10:20" gives 10 and 20; "5:5" is a range of one frame; ":5", "5:" and "20:10" are
  // refused.
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const char* begin = text.data();
  const auto a = std::from_chars(begin, begin + colon, first);
  const auto b = std::from_chars(begin + colon + 1, begin + text.size(), last);
  return colon != 0 && colon + 1 != text.size() && a.ec == std::errc() && a.ptr == begin + colon &&
         b.ec == std::errc() && b.ptr == begin + text.size() && first <= last;
}

// Runs the whole command. The locals depend on each other in order: the scene and the view are
// freed through the engine, so it is declared before them and outlives both.
int renderScene(const RenderOptions& options) {
  // Checked before anything is read or opened for writing, so the scene file cannot be replaced by
  // its own picture.
  refuseOutputOverInput(options.input, options.output);
  const std::vector<uint8_t> bytes = readFileBytes(options.input, kLargestSceneFile);
  std::unique_ptr<ModuleHost> engine = startEngine();
  useRenderThreads(*engine, options.threads);
  const bool clut8 = options.model == "clut8";
  const SceneForDrawing drawn(*engine, options.input, options.palette, bytes, clut8);
  Scene* scene = drawn.scene();

  const EngineView engineView(*engine, options.width, options.height);
  XView* view = engineView.view();

  // A single frame is treated as a range whose two ends are equal, so one loop serves both cases.
  const uint32_t first = options.range ? options.first : options.frame;
  const uint32_t last = options.range ? options.last : options.frame;
  RenderSink sink(options.output, options.width, options.height, options.fps);
  Progress progress("xelk render", last - first + 1);
  // The loop has no condition because the test at its end leaves before the increment; with last
  // at the largest 32-bit value, frame <= last would hold for every frame and never end the loop.
  for (uint32_t frame = first;; ++frame) {
    progress.frame(frame - first, frame);
    // The order matters: the scene is set to the frame before it is transformed for the camera and
    // view, and the view is cleared before the new picture is drawn into it.
    XELK_CALL(*engine, XELK_SetSceneFrame, scene, frame);
    XELK_CALL(*engine, XELK_TransformScene, scene, scene->Camera, view);
    XELK_CALL(*engine, XELK_ClearXView, scene, view);
    // Sent asynchronously so that this thread can redraw the elapsed time while the engine draws.
    auto render = XELK_CALL_ASYNC(*engine, XELK_RenderScene, scene, scene->Camera, view);
    if (!render.sent())
      throw CommandError(modulePath(XELK_ENGINE_MODULE_FILE),
                         "the engine does not take the render call");
    while (!render.waitFor(100)) progress.show();
    // The view's pixels are read only once the render call has ended. They are one byte a pixel as
    // pens in clut8 and two bytes a pixel in rgb15, hence the two casts.
    const std::optional<std::string> written =
        clut8 ? sink.addPens(frame, static_cast<const uint8_t*>(view->Chunky), drawn.colours())
              : sink.addRgb15(frame, static_cast<const uint16_t*>(view->Chunky));
    // A path comes back for each PNG picture but not for a frame added to a video. The progress
    // line is ended first so that the report does not land on it.
    if (written) {
      progress.finish();
      reportWritten(*written);
    }
    if (frame == last) break;
  }
  // Only a video yields a path here, since its file is complete only after the last frame.
  if (const std::optional<std::string> written = sink.finish()) {
    progress.finish();
    reportWritten(*written);
  }
  return 0;
}

}  // namespace

void addRenderCommand(CLI::App& app, CommandAction& action) {
  // Shared because the parser writes into these objects, and the callback and the stored action
  // read them, after this function has returned.
  auto options = std::make_shared<RenderOptions>();
  auto frames = std::make_shared<std::string>();
  CLI::App* render =
      app.add_subcommand("render", "render a scene file to a PNG picture or its frames to a video");
  render->add_option("SCENE", options->input, "the scene file (.xelk)")->required();
  render
      ->add_option("-o,--output", options->output,
                   "the PNG picture, or with --frames a pattern such as out/%04d.png or a video "
                   "(.mp4, .mkv, .gif, .y4m)")
      ->capture_default_str();
  render->add_option("--frame", options->frame, "the frame to render")->capture_default_str();
  render->add_option("--frames", *frames, "render every frame A to B, as A:B");
  render->add_option("--size", options->size, "the picture's size, WxH")->capture_default_str();
  render->add_option("--fps", options->fps, "a video's frames a second")
      ->check(CLI::Range(1u, 1000u))
      ->capture_default_str();
  render->add_option("--model", options->model, "the colour model")
      ->check(CLI::IsMember({"clut8", "rgb15"}))
      ->capture_default_str();
  render->add_option(
      "--palette", options->palette,
      "clut8: the pens' colours, a 256-pixel PPM picture or an ILBM picture's CMAP (default: the "
      "scene file's own, else fitted to the scene's colours)");
  addThreadsOption(*render, options->threads);
  // Runs once the options are parsed and makes the checks that span several of them. It only
  // stores the action, so a bad command line is refused before any scene is loaded.
  render->callback([options, frames, &action] {
    if (!parseSize(options->size, options->width, options->height)) {
      throw CLI::ValidationError("--size",
                                 "'" + options->size + "' is not WxH with sides of 1 to 8192");
    }
    options->range = !frames->empty();
    if (options->range && !parseRange(*frames, options->first, options->last)) {
      throw CLI::ValidationError("--frames", "'" + *frames + "' is not A:B with A at most B");
    }
    // A range of one frame, such as 7:7, may still go to a plain PNG path.
    if (options->range && options->last > options->first && !takesSeries(options->output)) {
      throw CLI::ValidationError("-o", kSeriesOutput);
    }
    if (options->model == "rgb15" && !options->palette.empty()) {
      throw CLI::ValidationError("--palette", "a palette is for the clut8 model only");
    }
    action = {options->input, [options] { return renderScene(*options); }};
  });
}

}  // namespace xelk::tools
