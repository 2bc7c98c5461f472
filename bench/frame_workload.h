// The frame benchmark's workload: three layers drawn in painter's order, each a grid of cells
// that tiles the view exactly once, its inner vertices jittered by up to a quarter cell and its
// cells split along alternate diagonals. Every corner carries texture coordinates (the texture
// repeats every four cells) and a light intensity; every triangle one of a few surface colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace framebench {

// What the triangles are drawn as. The first five are drawn by us in both colour models; the
// bilinear and mip-mapped ones only in RGB15, which alone filters textures.
enum class Variant {
  Flat,
  Gouraud,
  Textured,  // nearest texel
  TexturedGouraud,
  TransparentFlat,
  TexturedBilinear,
  TexturedMipBilinear,  // bilinear in the mip level of the face (Mesa: per pixel)
};

enum class Model { CLUT8, RGB15 };

// Our cases: the variants in the 8-bit model, then every variant in the 15-bit one.
struct OurCase {
  Model model;
  Variant variant;
};
inline constexpr OurCase kOurCases[] = {
    {Model::CLUT8, Variant::Flat},
    {Model::CLUT8, Variant::Gouraud},
    {Model::CLUT8, Variant::Textured},
    {Model::CLUT8, Variant::TexturedGouraud},
    {Model::CLUT8, Variant::TransparentFlat},
    {Model::RGB15, Variant::Flat},
    {Model::RGB15, Variant::Gouraud},
    {Model::RGB15, Variant::Textured},
    {Model::RGB15, Variant::TexturedBilinear},
    {Model::RGB15, Variant::TexturedMipBilinear},
    {Model::RGB15, Variant::TexturedGouraud},
    {Model::RGB15, Variant::TransparentFlat},
};

std::string variantName(Variant variant);
inline const char* modelName(Model model) { return model == Model::CLUT8 ? "CLUT8" : "RGB15"; }

struct Corner {
  float x, y;      // pixels, inside 0 .. size - 1
  float row, col;  // texels of the 256 × 256 texture
  uint8_t light;   // intensity 6 .. 254
};

struct Triangle {
  Corner corner[3];
  uint32_t surface;  // index into kSurfaceColours
};

// The surface colours triangles take in turn, 0x00RRGGBB.
inline constexpr uint32_t kSurfaceColours[] = {0xC04020, 0x30A050, 0x2050C0, 0xD0C040,
                                               0x8040A0, 0x40B0B0, 0xE08080, 0x808080};
inline constexpr uint32_t kSurfaceCount = sizeof kSurfaceColours / sizeof kSurfaceColours[0];

struct Workload {
  uint32_t width = 0, height = 0, cell = 0;
  std::vector<std::vector<Triangle>> layers;  // far to near
  uint64_t trianglePixels() const { return uint64_t(width) * height * layers.size(); }
  size_t triangleCount() const;
};

// The same seed gives the same workload on every run.
Workload makeWorkload(uint32_t width, uint32_t height, uint32_t cell, uint32_t seed = 20261222);

}  // namespace framebench
