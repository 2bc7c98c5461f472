/*
 * Shows a player's frames through SDL and turns window events into player input. The constructor
 * builds window, renderer and texture in that order, and a palette surface as well for pens. Each
 * frame goes into the one streaming texture, from show() or showYuv(), and present() then draws
 * it, captures it if asked, and counts it in shown_. That count drives the test hooks, which push
 * their key and quit events into SDL's own queue, so nextInput() receives them just as it does
 * real ones.
 */
#include "toolkit/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/command_error.h"
#include "toolkit/frame_names.h"

namespace xelk::tools {

namespace {

bool displayNamed() {
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// "N:KEY,..." as (N, key) pairs; a key SDL does not name is none.
std::vector<std::pair<uint64_t, SDL_Keycode>> keyPresses(const std::string& text) {
  std::vector<std::pair<uint64_t, SDL_Keycode>> presses;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find(',', at), text.size());
    const std::string press = text.substr(at, end - at);
    const size_t colon = press.find(':');
    if (colon != std::string::npos) {
      presses.emplace_back(std::strtoull(press.c_str(), nullptr, 10),
                           SDL_GetKeyFromName(press.substr(colon + 1).c_str()));
    }
    at = end + 1;
  }
  return presses;
}

Uint32 textureFormat(WindowPixels pixels) {
  switch (pixels) {
    case WindowPixels::rgb555:
      return SDL_PIXELFORMAT_RGB555;
    case WindowPixels::yuv420:
      return SDL_PIXELFORMAT_IYUV;
    case WindowPixels::pens8:
      break;
  }
  // Pens have no streaming format of their own here: show() blits them through the palette into
  // this 32-bit one.
  return SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

Window::Window(const std::string& file, uint32_t width, uint32_t height, WindowPixels pixels)
    : width_(width), height_(height), pixels_(pixels) {
  if (!displayNamed())
    throw CommandError(file, "no display to open a window on (DISPLAY is not set)");
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    throw CommandError(file, std::string("no display to open a window on: ") + SDL_GetError());
  // SDL reads this hint when a texture is created, so it has to be set before SDL_CreateTexture.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Every event queued is taken by the next poll, also one queued since the last.
  SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
  window_ = SDL_CreateWindow("xelk", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(width),
                             int(height), SDL_WINDOW_RESIZABLE);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    SDL_RenderSetLogicalSize(renderer_, int(width), int(height));
    texture_ = SDL_CreateTexture(renderer_, textureFormat(pixels), SDL_TEXTUREACCESS_STREAMING,
                                 int(width), int(height));
  }
  if (texture_ != nullptr && pixels == WindowPixels::pens8)
    pens_ = SDL_CreateRGBSurfaceWithFormat(0, int(width), int(height), 8, SDL_PIXELFORMAT_INDEX8);
  if (texture_ == nullptr || (pixels == WindowPixels::pens8 && pens_ == nullptr)) {
    // The message is copied before release(), whose SDL calls may replace it. release() is called
    // by hand because a constructor that throws never gets its destructor run.
    const std::string reason = std::string("cannot open a window: ") + SDL_GetError();
    release();
    throw CommandError(file, reason);
  }
  if (const char* capture = std::getenv("XELK_TEST_CAPTURE")) capture_ = capture;
  if (const char* quit = std::getenv("XELK_TEST_QUIT_AFTER"))
    quitAfter_ = std::strtoull(quit, nullptr, 10);
  if (const char* keys = std::getenv("XELK_TEST_KEYS")) keys_ = keyPresses(keys);
}

Window::~Window() { release(); }

// Works on a half-built window too, since null members are skipped. The texture goes before its
// renderer, because destroying a renderer also frees its textures.
void Window::release() {
  if (pens_ != nullptr) SDL_FreeSurface(pens_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  pens_ = nullptr;
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_Quit();
}

// Only for pens8, as pens_ is null otherwise. A colour is 0xRRGGBB: 0xFF8000 becomes 255, 128, 0.
// New colours appear with the next show(), when the pens are blitted again.
void Window::setPalette(const PenColours& colours) {
  SDL_Color entries[256];
  for (size_t pen = 0; pen < colours.size(); ++pen) {
    entries[pen] = {Uint8(colours[pen] >> 16), Uint8(colours[pen] >> 8), Uint8(colours[pen]), 255};
  }
  SDL_SetPaletteColors(pens_->format->palette, entries, 0, 256);
}

void Window::show(const void* pixels, uint32_t pitch) {
  if (pixels_ == WindowPixels::pens8) {
    const auto* rows = static_cast<const uint8_t*>(pixels);
    auto* into = static_cast<uint8_t*>(pens_->pixels);
    // Copied row by row because the two pitches may differ: SDL can pad a 5-pixel row of the
    // surface to 8 bytes.
    for (uint32_t y = 0; y < height_; ++y)
      std::memcpy(into + size_t(y) * pens_->pitch, rows + size_t(y) * pitch, width_);
    SDL_Surface* target = nullptr;
    if (SDL_LockTextureToSurface(texture_, nullptr, &target) == 0) {
      SDL_BlitSurface(pens_, nullptr, target, nullptr);
      SDL_UnlockTexture(texture_);
    }
  } else {
    SDL_UpdateTexture(texture_, nullptr, pixels, int(pitch));
  }
  present();
}

void Window::showYuv(const uint8_t* const planes[3], const uint32_t pitches[3]) {
  SDL_UpdateYUVTexture(texture_, nullptr, planes[0], int(pitches[0]), planes[1], int(pitches[1]),
                       planes[2], int(pitches[2]));
  present();
}

void Window::present() {
  // Clearing paints the letterbox bars, which the copy of the texture does not cover.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  if (!capture_.empty()) {
    // The whole output, bars and all: reading goes by the viewport, which the logical size
    // narrows to the frame's place.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    std::vector<uint8_t> rgb(size_t(outputWidth) * outputHeight * 3);
    // Read before SDL_RenderPresent, after which the back buffer's contents are no longer defined.
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), outputWidth * 3);
    SDL_RenderSetLogicalSize(renderer_, int(width_), int(height_));
    writeRgbPng(framePath(capture_, uint32_t(shown_)), uint32_t(outputWidth),
                uint32_t(outputHeight), rgb.data());
  }
  SDL_RenderPresent(renderer_);
  // Counted after the capture and before the hooks: the first frame is captured as number 0, while
  // "1:Space" fires right after it. An N of 0 never matches.
  ++shown_;
  for (const auto& [after, key] : keys_) {
    if (after != shown_) continue;
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.state = SDL_PRESSED;
    press.key.keysym.sym = key;
    SDL_PushEvent(&press);
  }
  if (quitAfter_ && shown_ == *quitAfter_) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
}

void Window::toggleFullScreen() {
  // The size is taken before the switch, while it is still the windowed one.
  if (!fullScreen_) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  fullScreen_ = !fullScreen_;
  SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Not every video driver (nor an X server without a window manager) gives the window its
  // size back.
  if (!fullScreen_) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

// Only the first event is waited for; after it the queue is just polled until empty. An event that
// means nothing to the player therefore ends the wait early with nullopt, and the total wait stays
// within `milliseconds`. With 0 it never waits.
std::optional<PlayerInput> Window::nextInput(uint32_t milliseconds) {
  SDL_Event event;
  bool waited = false;
  while ((waited || milliseconds == 0) ? SDL_PollEvent(&event) != 0
                                       : SDL_WaitEventTimeout(&event, int(milliseconds)) != 0) {
    waited = true;
    if (event.type == SDL_QUIT) return PlayerInput::quit;
    if (event.type != SDL_KEYDOWN) continue;
    switch (event.key.keysym.sym) {
      case SDLK_ESCAPE:
      case SDLK_q:
        return PlayerInput::quit;
      case SDLK_SPACE:
        return PlayerInput::pause;
      case SDLK_RIGHT:
      case SDLK_LEFT:
        return PlayerInput::step;
      case SDLK_f:
        toggleFullScreen();
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace xelk::tools
