// `xelk play`: plays a scene file's animation in a window in real time. The engine runs the
// sequence in a task of its own; its clock, render, stop test and palette callbacks are host
// routines, served on this thread (which owns the window) while it waits for the sequence's
// answer.
//
// XELK_TEST_SCRIPTED_CLOCK (for tests only): when set, the clock moves one frame whenever it
// would wait for the next, instead of following the time.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/command_error.h"
#include "toolkit/engine_module.h"
#include "toolkit/file_bytes.h"
#include "toolkit/scene_file.h"
#include "toolkit/window.h"
#include "tools/xelk/command.h"
#include "tools/xelk/progress.h"
#include "tools/xelk/render_threads.h"
#include "tools/xelk/scene_setup.h"
#include "xelk/module_files.h"
#include "xelk/anim_sequence.h"
#include "xelk/color_model.h"
#include "xelk/palette.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/scene_transform.h"
#include "xelk/typed_call.h"
#include "xelk/xview.h"

namespace xelk::tools {

namespace {

using Clock = std::chrono::steady_clock;

struct PlayOptions {
  std::string input;
  std::string size = "640x480";
  std::string model = "clut8";
  std::string palette;
  double fps = 25;
  bool loop = false;
  std::optional<uint32_t> from, to;
  bool backward = false;
  uint32_t threads = 1;
  uint32_t width = 640, height = 480;
};

// The player's state, reached by the host routines (which receive one word only).
class Player {
 public:
  Player(ModuleHost& engine, XView& view, Window& window, const PlayOptions& options)
      : engine_(engine),
        view_(view),
        window_(window),
        options_(options),
        scripted_(std::getenv("XELK_TEST_SCRIPTED_CLOCK") != nullptr) {}

  // Waits while paused, and while the clock has not moved on from the frame it gave last (the
  // same frame would only be rendered again); a scripted clock moves on at once instead.
  uint32_t clock() {
    onMainThread();
    takeInputs(0);
    for (;;) {
      if (stopped_) break;
      if (paused_) {
        if (stepAsked_) {
          stepAsked_ = false;
          ++base_;
          break;
        }
        takeInputs(100);
        continue;
      }
      if (!given_ || reading() != *given_) break;
      if (scripted_) {
        ++scriptedFrames_;
      } else {
        takeInputs(millisecondsToNextFrame());
      }
    }
    given_ = paused_ ? base_ : reading();
    return *given_;
  }

  void render(Scene* scene) {
    onMainThread();
    XELK_CALL(engine_, XELK_TransformScene, scene, scene->Camera, &view_);
    XELK_CALL(engine_, XELK_ClearXView, scene, &view_);
    XELK_CALL(engine_, XELK_RenderScene, scene, scene->Camera, &view_);
    const uint32_t pixelBytes = options_.model == "clut8" ? 1 : 2;
    window_.show(view_.Chunky, options_.width * pixelBytes);
    countFrame();
    showTitle();
  }

  bool stopTest() {
    onMainThread();
    takeInputs(0);
    return stopped_;
  }

  void palette(const Palette& palette) {
    onMainThread();
    PenColours colours{};
    const uint32_t pens = std::min<uint32_t>(palette.Colors[0] >> 16, colours.size());
    for (uint32_t pen = 0; pen < pens; ++pen) {
      const int32_t* guns = palette.Guns + 3 * pen;
      colours[pen] = uint32_t(guns[0]) << 16 | uint32_t(guns[1]) << 8 | uint32_t(guns[2]);
    }
    window_.setPalette(colours);
  }

  bool stopped() const { return stopped_; }
  bool ranOffMainThread() const { return offMainThread_; }
  uint32_t* frameVariable() { return &frame_; }

 private:
  void onMainThread() {
    if (std::this_thread::get_id() != mainThread_) offMainThread_ = true;
  }

  // The frame the clock was paused on, and the frames since it was last resumed: at the chosen
  // rate, or those the scripted clock moved on.
  uint32_t reading() const {
    if (scripted_) return base_ + scriptedFrames_;
    const std::chrono::duration<double> running = Clock::now() - resumed_;
    return base_ + uint32_t(running.count() * options_.fps);
  }

  uint32_t millisecondsToNextFrame() const {
    const double running = std::chrono::duration<double>(Clock::now() - resumed_).count();
    const double next = (std::floor(running * options_.fps) + 1) / options_.fps;
    return uint32_t(std::ceil((next - running) * 1000));
  }

  // Pausing holds the clock at the frame shown; a step asked for while paused is the next frame
  // the clock gives (the inputs after it wait until it has been given), and resuming goes on
  // from the frame shown then.
  void takeInputs(uint32_t milliseconds) {
    while (!stepAsked_) {
      const std::optional<PlayerInput> input = window_.nextInput(milliseconds);
      if (!input) break;
      milliseconds = 0;
      switch (*input) {
        case PlayerInput::quit:
          stopped_ = true;
          break;
        case PlayerInput::pause:
          if (paused_) {
            resumed_ = Clock::now();
            scriptedFrames_ = 0;
          } else {
            base_ = given_ ? *given_ : reading();
          }
          paused_ = !paused_;
          showTitle();
          break;
        case PlayerInput::step:
          if (paused_) stepAsked_ = true;
          break;
      }
    }
  }

  void countFrame() {
    ++framesInSecond_;
    const Clock::time_point now = Clock::now();
    if (now - secondStart_ >= std::chrono::seconds(1)) {
      measuredFps_ = framesInSecond_ / std::chrono::duration<double>(now - secondStart_).count();
      framesInSecond_ = 0;
      secondStart_ = now;
    }
  }

  void showTitle() {
    char fps[32];
    std::snprintf(fps, sizeof fps, "%.1f fps", measuredFps_);
    window_.setTitle("xelk play " + options_.input + " - frame " + std::to_string(frame_) + " - " +
                     fps + (paused_ ? " - paused" : ""));
  }

  ModuleHost& engine_;
  XView& view_;
  Window& window_;
  const PlayOptions& options_;
  const bool scripted_;
  const std::thread::id mainThread_ = std::this_thread::get_id();
  bool offMainThread_ = false;
  bool stopped_ = false, paused_ = false;
  uint32_t base_ = 0;  // the clock's reading when it was last resumed
  Clock::time_point resumed_ = Clock::now();
  uint32_t scriptedFrames_ = 0;    // since it was last resumed
  bool stepAsked_ = false;         // while paused, and not yet given
  std::optional<uint32_t> given_;  // the clock's last reading
  uint32_t frame_ = 0;
  Clock::time_point secondStart_ = Clock::now();
  uint32_t framesInSecond_ = 0;
  double measuredFps_ = 0;
};

Player* activePlayer = nullptr;

uintptr_t playerClock(uintptr_t) { return activePlayer->clock(); }
uintptr_t playerRender(uintptr_t scene) {
  activePlayer->render(reinterpret_cast<Scene*>(scene));
  return 0;
}
uintptr_t playerStopTest(uintptr_t) { return activePlayer->stopTest() ? 1 : 0; }
uintptr_t playerPalette(uintptr_t palette) {
  activePlayer->palette(*reinterpret_cast<const Palette*>(palette));
  return 0;
}

uintptr_t routineWord(PPCHostRoutine routine) { return reinterpret_cast<uintptr_t>(routine); }

int playScene(const PlayOptions& options) {
  const std::vector<uint8_t> bytes = readFileBytes(options.input, kLargestSceneFile);
  const bool clut8 = options.model == "clut8";
  std::unique_ptr<ModuleHost> engine = startEngine();
  useRenderThreads(*engine, options.threads);
  const SceneForDrawing drawn(*engine, options.input, options.palette, bytes, clut8);

  const EngineView engineView(*engine, options.width, options.height);
  XView* view = engineView.view();
  // Opened once the scene has loaded, so that a scene that fails says so without a display.
  Window window(options.input, options.width, options.height,
                clut8 ? WindowPixels::pens8 : WindowPixels::rgb555);
  if (clut8) window.setPalette(drawn.colours());

  Player player(*engine, *view, window, options);
  activePlayer = &player;
  std::vector<TagItem> tags = {
      {XELKT_AnimTimeFunc68k, routineWord(playerClock)},
      {XELKT_AnimRenderFunc68k, routineWord(playerRender)},
      {XELKT_AnimCheckFunc68k, routineWord(playerStopTest)},
      {XELKT_AnimPaletteFunc68k, routineWord(playerPalette)},
      {XELKT_AnimFrameVar, reinterpret_cast<uintptr_t>(player.frameVariable())},
      {XELKT_AnimForward, options.backward ? 0u : 1u}};
  if (options.from) tags.push_back({XELKT_AnimStartFrame, *options.from});
  if (options.to) tags.push_back({XELKT_AnimEndFrame, *options.to});
  tags.push_back({TAG_DONE, 0});
  do {
    auto sequence = XELK_CALL_ASYNC(*engine, XELK_AnimSequenceA, drawn.scene(), tags.data());
    if (!sequence.sent())
      throw CommandError(modulePath(XELK_ENGINE_MODULE_FILE), "the engine does not take the sequence");
    const int32_t result = sequence.wait();  // serves the host routines meanwhile
    if (result != 0)
      throw CommandError(modulePath(XELK_ENGINE_MODULE_FILE), "the engine refuses the sequence");
  } while (options.loop && !player.stopped());
  activePlayer = nullptr;
  if (player.ranOffMainThread())
    throw CommandError(options.input, "a callback of the sequence ran off the window's thread");
  return 0;
}

}  // namespace

void addPlayCommand(CLI::App& app, CommandAction& action) {
  auto options = std::make_shared<PlayOptions>();
  CLI::App* play = app.add_subcommand("play", "play a scene file's animation in a window");
  play->add_option("SCENE", options->input, "the scene file (.xelk)")->required();
  play->add_option("--size", options->size, "the frame's size, WxH")->capture_default_str();
  play->add_option("--model", options->model, "the colour model")
      ->check(CLI::IsMember({"clut8", "rgb15"}))
      ->capture_default_str();
  play->add_option("--palette", options->palette, "clut8: the pens' colours, as for xelk render");
  play->add_option("--fps", options->fps, "frames a second")
      ->check(CLI::Range(0.1, 1000.0))
      ->capture_default_str();
  play->add_flag("--loop", options->loop, "play again from the start when the end is reached");
  play->add_option("--from", options->from, "the first frame (default: the first key)");
  play->add_option("--to", options->to, "the last frame (default: the last key)");
  play->add_flag("--backward", options->backward, "play from the end to the start");
  addThreadsOption(*play, options->threads);
  play->footer(
      "Keys: Space pauses, the arrow keys step a frame while paused, f full screen, "
      "Esc or q quits.");
  play->callback([options, &action] {
    if (!parseSize(options->size, options->width, options->height)) {
      throw CLI::ValidationError("--size",
                                 "'" + options->size + "' is not WxH with sides of 1 to 8192");
    }
    if (options->model == "rgb15" && !options->palette.empty()) {
      throw CLI::ValidationError("--palette", "a palette is for the clut8 model only");
    }
    action = {options->input, [options] { return playScene(*options); }};
  });
}

}  // namespace xelk::tools
