// Rasterizers against a slow reference on random faces inside a frame: every face is drawn by
// both on the same background, and the whole frames are compared, so a stray write anywhere
// counts as much as a wrong pixel inside the face.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/chunky_frame.h"
#include "xelk/face_raster.h"

struct RandomFace {
  std::array<Corner, 3> corners;
  uint32_t prsShift;
  uint32_t colour;  // a random word: the frame takes the surface colour from it
};

// Faces of several shapes inside width × height: anywhere, thin slivers, flat tops and bottoms
// (two corners on one row), and small ones; attributes range past the maps so that wrapping is
// exercised, one face in seven far away. `light` draws a corner's Light.
inline std::vector<RandomFace> randomFaces(uint32_t seed, int count, int32_t width,
                                           int32_t height,
                                           const std::function<int32_t(std::mt19937&)>& light) {
  std::mt19937 random(seed);
  const auto uniform = [&](float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(random() % 1000000) / 1000000.0f;
  };
  const float w = float(width), h = float(height);
  std::vector<RandomFace> faces;
  for (int i = 0; i < count; ++i) {
    RandomFace f{};
    const int shape = i % 4;
    const float cx = uniform(0, w), cy = uniform(0, h);
    for (Corner& c : f.corners) {
      switch (shape) {
        case 0:
          c.x = uniform(0, w);
          c.y = uniform(0, h);
          break;
        case 1:  // small
          c.x = std::min(uniform(cx, cx + 5), w - 0.01f);
          c.y = std::min(uniform(cy, cy + 5), h - 0.01f);
          break;
        default:  // thin or flat: a wide spread one way, little the other
          c.x = uniform(0, w);
          c.y = std::min(uniform(cy, cy + 1.5f), h - 0.01f);
          break;
      }
      c.texRow = uniform(-400, 400);
      c.texCol = uniform(-400, 400);
      c.envRow = uniform(-60, 600);
      c.envCol = uniform(-60, 600);
      c.z = i % 7 == 0 ? uniform(20000, 45000) : uniform(20, 3000);
      c.light = light(random);
    }
    if (shape == 3) f.corners[1].y = f.corners[0].y;  // a flat top or bottom
    f.prsShift = random() % 6;
    f.colour = random();
    faces.push_back(f);
  }
  return faces;
}

struct Comparison {
  int differences = 0;
  int drawn = 0;  // pixels the member changed
  std::string first;
};

// Draws every face with the member and with the reference on the same background and counts
// the pixels where the frames disagree. `prepare` puts a face's surface on the owner;
// `reference` draws the face and returns the line the member is expected to print.
template <class Frame, class Prepare, class Reference>
Comparison compareFaces(Frame& frame, Entity* owner, XELK_FaceFunc member, Prepare&& prepare,
                        Reference&& reference, const std::vector<RandomFace>& faces) {
  Comparison result;
  const auto background = frame.pixels();
  for (size_t i = 0; i < faces.size(); ++i) {
    prepare(faces[i]);
    TestFace face(owner, faces[i].corners);
    frame.pixels() = background;
    testing::internal::CaptureStdout();
    member(&face.face);
    const std::string printed = testing::internal::GetCapturedStdout();
    const auto drawn = frame.pixels();
    frame.pixels() = background;
    const std::string expectedLine = reference(face.face);
    if (printed != expectedLine && result.first.empty()) {
      result.first = "face " + std::to_string(i) + " printed \"" + printed + "\"";
    }
    for (size_t p = 0; p < drawn.size(); ++p) {
      if (drawn[p] != background[p]) ++result.drawn;
      if (drawn[p] == frame.pixels()[p]) continue;
      if (result.differences++ == 0 && result.first.empty()) {
        result.first = "face " + std::to_string(i) + " pixel (" +
                       std::to_string(p % size_t(frame.width())) + ", " +
                       std::to_string(p / size_t(frame.width())) + ")";
      }
    }
  }
  return result;
}
