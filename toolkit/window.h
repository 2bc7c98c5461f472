// A window that shows the frames of a player, scaled with nearest filtering and letterboxed to
// keep their aspect ratio: 8-bit pens through a palette, RGB555 pixels, or YUV 4:2:0 planes, each
// handed to SDL as they are. The window and its events belong to the thread that made it.
//
// For tests, three environment variables: XELK_TEST_CAPTURE, a pattern such as out/%04d.png,
// writes each frame shown as read back from the window (an RGB PNG, numbered from 0),
// XELK_TEST_QUIT_AFTER=N posts a quit event once N frames have been shown, and
// XELK_TEST_KEYS=N:KEY,... posts a key press (SDL's name of the key, such as Space, Right or F)
// once N frames have been shown, the keys of one N in their order.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/png_file.h"

namespace xelk::tools {

enum class WindowPixels { pens8, rgb555, yuv420 };

// What the keys and the window ask of a player.
enum class PlayerInput { quit, pause, step };

class Window {
 public:
  // Opens the window at the frame's size; throws CommandError naming `file` when there is no
  // display (one line) or SDL cannot make the window.
  Window(const std::string& file, uint32_t width, uint32_t height, WindowPixels pixels);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void setPalette(const PenColours& colours);  // for pens8
  // Shows a frame of the window's kind: `pitch` bytes a row of pens or RGB555 pixels.
  void show(const void* pixels, uint32_t pitch);
  void showYuv(const uint8_t* const planes[3], const uint32_t pitches[3]);
  void setTitle(const std::string& title);

  // The next input from the keys or the window, waiting at most `milliseconds` for one (f for
  // full screen is handled here).
  std::optional<PlayerInput> nextInput(uint32_t milliseconds);

 private:
  void present();
  void release();
  void toggleFullScreen();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* pens_ = nullptr;  // pens8: the frame with its palette, blitted into the texture
  uint32_t width_, height_;
  WindowPixels pixels_;
  bool fullScreen_ = false;
  int windowedWidth_ = 0, windowedHeight_ = 0;  // the size to go back to from full screen
  uint64_t shown_ = 0;
  std::string capture_;
  std::optional<uint64_t> quitAfter_;
  std::vector<std::pair<uint64_t, SDL_Keycode>> keys_;  // after how many frames shown
};

}  // namespace xelk::tools
