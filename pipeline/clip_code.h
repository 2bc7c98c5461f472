// The clip codes of a frame: which side of the view and of the near and far distances a vertex
// or a light lies beyond.
#pragma once

#include <cstdint>

enum : uint16_t {
  kClipLeft = 0x01,    // screen x < 0
  kClipRight = 0x02,   // screen x > width - 1
  kClipTop = 0x04,     // screen y < 0
  kClipBottom = 0x08,  // screen y > height - 1
  kClipNear = 0x10,    // camera z < near distance
  kClipFar = 0x20,     // camera z > far distance
  kClipXBits = kClipLeft | kClipRight,
  kClipYBits = kClipTop | kClipBottom,
  kClipDepthBits = kClipNear | kClipFar,
};

// FaceFlags bit of a face with a corner beyond a plane: it goes through the clipper.
inline constexpr uint32_t kFaceNeedsClipping = 0x80000000;

// A light's code, kept in bits 26 to 31 of its LightFlags.
enum : uint32_t {
  kLightClipLeft = 0x04000000,    // screen x < 0
  kLightClipRight = 0x08000000,   // screen x >= width
  kLightClipTop = 0x10000000,     // screen y < 0
  kLightClipBottom = 0x20000000,  // screen y >= height
  kLightClipNear = 0x40000000,    // camera z <= near distance
  kLightClipFar = 0x80000000,     // camera z >= far distance
  kLightClipBits = 0xFC000000,
};
