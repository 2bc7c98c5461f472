// What every drawing frame of the rasterizer tests shares: a corner of a test face, a face with
// its own vertices, and a buffer of pixels of one colour model published as the render state's
// chunky buffer (XELK_Chunky8 for 8-bit pixels, XELK_Chunky16 for 16-bit ones) while the frame
// lives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "scene/render_state.h"
#include "tests/support/scoped_global.h"
#include "xelk/mesh.h"

// A corner of a test face; whatever a rasterizer reads of a vertex.
struct Corner {
  float x, y;
  float texRow = 0, texCol = 0;
  float envRow = 0, envCol = 0;
  float z = 100;
  int32_t light = 0;
};

// A face with its own three vertices.
struct TestFace {
  std::array<Vertex, 3> vertices{};
  Face face{};

  TestFace(Entity* owner, const std::array<Corner, 3>& corners) {
    for (int i = 0; i < 3; ++i) {
      Vertex& v = vertices[i];
      const Corner& c = corners[i];
      v.ScreenX = c.x;
      v.ScreenY = c.y;
      v.TexRow = c.texRow;
      v.TexCol = c.texCol;
      v.EnvRow = c.envRow;
      v.EnvCol = c.envCol;
      v.CamPos[2] = c.z;
      v.Light = c.light;
      face.Vert[i] = &v;
    }
    face.Owner = owner;
  }
  TestFace(const TestFace&) = delete;
  TestFace& operator=(const TestFace&) = delete;
};

template <class Pixel>
class ChunkyFrame {
  static_assert(std::is_same_v<Pixel, uint8_t> || std::is_same_v<Pixel, uint16_t>);

 public:
  ChunkyFrame(int32_t width, int32_t height)
      : width_(width), height_(height), pixels_(size_t(width) * size_t(height)) {}
  ChunkyFrame(const ChunkyFrame&) = delete;
  ChunkyFrame& operator=(const ChunkyFrame&) = delete;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  std::vector<Pixel>& pixels() { return pixels_; }
  Pixel pixel(int32_t x, int32_t y) const { return pixels_[size_t(y) * width_ + x]; }

  // First and last column of row y that holds anything but `background`, or {-1, -1}.
  std::pair<int, int> drawnSpan(Pixel background, int32_t y) const {
    int first = -1, last = -1;
    for (int x = 0; x < width_; ++x) {
      if (pixel(x, y) == background) continue;
      if (first < 0) first = x;
      last = x;
    }
    return {first, last};
  }

  // Pixels that hold anything but `background`.
  int drawnPixels(Pixel background) const {
    int count = 0;
    for (Pixel p : pixels_) count += p != background;
    return count;
  }

 private:
  static Pixel*& chunkyOfModel() {
    if constexpr (std::is_same_v<Pixel, uint8_t>) {
      return XELK_Chunky8;
    } else {
      return XELK_Chunky16;
    }
  }

  int32_t width_;
  int32_t height_;
  std::vector<Pixel> pixels_;
  ScopedGlobal<Pixel*> chunky_{chunkyOfModel(), pixels_.data()};
  ScopedGlobal<int32_t> chunkyWidth_{XELK_ChunkyWidth, width_};
  ScopedGlobal<int32_t> chunkyHeight_{XELK_ChunkyHeight, height_};
};
