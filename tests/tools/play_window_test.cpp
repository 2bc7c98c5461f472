// `xelk play` in a real window: an X server of its own (Xvfb, on a display number it picks
// itself and tells once it takes connections), the player on SDL's X11 driver, and the screen
// read back with xwd and cut to the window's place. The window is the frame's size, so the
// screen shows the frame as `xelk render` writes it: every channel equal for CLUT8 pens, every
// channel's top five bits equal for RGB15 pixels (the X server's 24-bit visual widens them its
// own way). Skipped only where Xvfb is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/png_picture.h"
#include "tests/tools/run_tool.h"

namespace {

using Clock = std::chrono::steady_clock;
using tooltest::outputOf;
using tooltest::runXelk;
using tooltest::TempDir;

// Long enough for a loaded machine; a healthy run takes a fraction of it.
constexpr auto kPatience = std::chrono::seconds(60);

// A program started with fork and exec, ended with SIGTERM (then SIGKILL) when dropped.
class Child {
 public:
  // `environment` entries ("NAME=value") are added to this process's; `keepOpen` is a
  // descriptor the program inherits; a quiet program's output goes nowhere.
  Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        int keepOpen = -1, bool quiet = false) {
    pid_ = fork();
    if (pid_ != 0) return;
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    if (quiet) {
      const int nowhere = open("/dev/null", O_WRONLY);
      dup2(nowhere, STDOUT_FILENO);
      dup2(nowhere, STDERR_FILENO);
    }
    for (int descriptor = 3; descriptor < 256; ++descriptor) {
      if (descriptor != keepOpen) close(descriptor);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ~Child() {
    if (pid_ > 0 && !status_) stop();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Sends SIGTERM and waits for the end, with SIGKILL when it is not quick; the exit status.
  int stop() {
    kill(pid_, SIGTERM);
    const Clock::time_point deadline = Clock::now() + kPatience;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    status_ = status;
    return status;
  }

  bool running() {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return !status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

bool installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// An X server on a display of its own, for the life of the object.
class XServer {
 public:
  XServer() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipeEnds[1]),
                                             "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                    std::vector<std::string>{}, pipeEnds[1], true);
    close(pipeEnds[1]);
    std::string number;
    pollfd ready{pipeEnds[0], POLLIN, 0};
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline && number.find('\n') == std::string::npos &&
           poll(&ready, 1, 100) >= 0) {
      char digits[16];
      if ((ready.revents & (POLLIN | POLLHUP)) == 0) continue;
      const ssize_t read = ::read(pipeEnds[0], digits, sizeof digits);
      if (read <= 0) break;
      number.append(digits, size_t(read));
    }
    close(pipeEnds[0]);
    if (number.find('\n') != std::string::npos)
      display_ = ":" + number.substr(0, number.find('\n'));
  }

  // Empty when the server did not start.
  const std::string& display() const { return display_; }

 private:
  std::optional<Child> server_;
  std::string display_;
};

struct Geometry {
  uint32_t width = 0, height = 0;
  int32_t x = 0, y = 0;
};

// The place of the window whose title starts with `title` and holds `holding`, once it has one.
std::optional<Geometry> windowPlace(const std::string& display, const std::string& title,
                                    const std::string& holding) {
  const std::string tree = outputOf("DISPLAY=" + display + " xwininfo -root -tree 2>/dev/null");
  const size_t at = tree.find("\"" + title);
  if (at == std::string::npos) return std::nullopt;
  const std::string line = tree.substr(at, tree.find('\n', at) - at);
  if (line.find(holding) == std::string::npos) return std::nullopt;
  Geometry place;
  const size_t end = line.rfind(')');
  if (std::sscanf(line.c_str() + end + 1, " %ux%u+%d+%d", &place.width, &place.height, &place.x,
                  &place.y) != 4)
    return std::nullopt;
  return place;
}

// The screen's pixels as RGB, read with xwd (a 24-bit ZPixmap of 24 or 32 bits a pixel).
struct Screen {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

uint32_t bigEndian(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

Screen readScreen(const std::string& display) {
  const std::string dump = outputOf("DISPLAY=" + display + " xwd -root -silent");
  Screen screen;
  if (dump.size() < 100) {
    ADD_FAILURE() << "xwd wrote no picture";
    return screen;
  }
  auto field = [&](size_t index) { return bigEndian(dump, 4 * index); };
  const uint32_t headerSize = field(0), format = field(2), depth = field(3), byteOrder = field(7),
                 bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
  const uint32_t masks[3] = {field(14), field(15), field(16)};
  if (format != 2 || depth != 24 || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
    ADD_FAILURE() << "xwd wrote a picture of depth " << depth << ", " << bitsPerPixel << " bits";
    return screen;
  }
  screen.width = field(4);
  screen.height = field(5);
  const size_t pixels = headerSize + size_t(colours) * 12;
  if (dump.size() < pixels + size_t(bytesPerLine) * screen.height) {
    ADD_FAILURE() << "xwd's picture is short";
    return screen;
  }
  for (uint32_t y = 0; y < screen.height; ++y) {
    for (uint32_t x = 0; x < screen.width; ++x) {
      const size_t bytes = bitsPerPixel / 8;
      const size_t at = pixels + size_t(y) * bytesPerLine + size_t(x) * bytes;
      uint32_t value = 0;
      for (size_t i = 0; i < bytes; ++i) {
        const uint32_t byte = uint8_t(dump[at + (byteOrder == 0 ? bytes - 1 - i : i)]);
        value = value << 8 | byte;
      }
      for (uint32_t mask : masks)
        screen.rgb.push_back(uint8_t((value & mask) >> __builtin_ctz(mask)));
    }
  }
  return screen;
}

std::vector<uint8_t> cut(const Screen& screen, const Geometry& place) {
  std::vector<uint8_t> rgb;
  for (uint32_t y = 0; y < place.height; ++y) {
    const size_t row = (size_t(place.y) + y) * screen.width + size_t(place.x);
    rgb.insert(rgb.end(), screen.rgb.begin() + std::ptrdiff_t(row * 3),
               screen.rgb.begin() + std::ptrdiff_t((row + place.width) * 3));
  }
  return rgb;
}

std::vector<uint8_t> topFiveBits(std::vector<uint8_t> channels) {
  for (uint8_t& channel : channels) channel >>= 3;
  return channels;
}

TEST(PlayWindow, TheScreenShowsTheFrameXelkRenderMakes) {
  if (!installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  TempDir dir;
  ASSERT_EQ(runXelk("demo --save " + dir.file("scene")).exitCode, 0);
  const std::string scene = dir.file("scene/demo.xelk");
  const XServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";

  for (const char* model : {"clut8", "rgb15"}) {
    SCOPED_TRACE(model);
    const std::string picture = dir.file(std::string(model) + ".png");
    ASSERT_EQ(runXelk("render " + scene + " --size 160x120 --frame 12 --model " + model + " -o " +
                      picture)
                  .exitCode,
              0);
    // Frame 12 again and again, until the player is told to end.
    Child player(
        {XELK_TOOL, "play", scene, "--size", "160x120", "--model", model, "--from", "12", "--to",
         "12", "--loop"},
        {"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11", "XELK_TEST_SCRIPTED_CLOCK=1",
         // Under AddressSanitizer: the system libraries of the X11 driver (D-Bus, the GL
         // driver) hold allocations to the end; the headless tests check the player's own.
         "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
    std::optional<Geometry> place;
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (!(place = windowPlace(server.display(), "xelk play", "- frame 12 -")) &&
           player.running() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(place) << "no window showing frame 12";
    EXPECT_EQ(place->width, 160u);
    EXPECT_EQ(place->height, 120u);
    const Screen screen = readScreen(server.display());
    ASSERT_GE(screen.width, uint32_t(place->x) + place->width);
    ASSERT_GE(screen.height, uint32_t(place->y) + place->height);
    const std::vector<uint8_t> shown = cut(screen, *place);
    const std::vector<uint8_t> rendered = readPngOrFail(picture).rgb();
    if (std::string(model) == "clut8") {
      EXPECT_TRUE(shown == rendered);
    } else {
      EXPECT_TRUE(topFiveBits(shown) == topFiveBits(rendered));
    }
    const int status = player.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the player's status " << status;
  }
}

}  // namespace
