/*
 * Builds the triangle layers that the renderers draw. Each layer starts as a grid of shared
 * corners with jittered positions, texture coordinates and light, which is then cut into two
 * triangles per cell. One random generator runs through the layers in order, so they differ from
 * each other, yet the same size and seed rebuild them exactly, even in another process.
 */
#include "bench/frame_workload.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace framebench {

namespace {

constexpr int kLayers = 3;
constexpr float kJitter = 0.25f;  // of a cell
constexpr float kTextureCells = 4.0f;

std::vector<Triangle> makeLayer(uint32_t width, uint32_t height, uint32_t cell, std::mt19937& random) {
  // The cell size is rounded to fit: 1080 / 32 = 33.75 gives 34 rows, each 1079 / 34 = 31.7 pixels
  // high. At least one cell remains however large the cell.
  const uint32_t columns = std::max(1u, uint32_t(std::lround(double(width) / cell)));
  const uint32_t rows = std::max(1u, uint32_t(std::lround(double(height) / cell)));
  const float cellWidth = float(width - 1) / float(columns);
  const float cellHeight = float(height - 1) / float(rows);
  std::uniform_real_distribution<float> jitter(-kJitter, kJitter);
  std::uniform_int_distribution<int> light(6, 254);
  std::vector<Corner> grid;
  for (uint32_t j = 0; j <= rows; ++j) {
    for (uint32_t i = 0; i <= columns; ++i) {
      // Border corners stay put so the layer still reaches the view's edges. Two neighbours can
      // close in by at most half a cell, so they never swap places.
      const bool inner = i > 0 && i < columns && j > 0 && j < rows;
      const float gx = float(i) + (inner ? jitter(random) : 0.0f);
      const float gy = float(j) + (inner ? jitter(random) : 0.0f);
      // Texture coordinates follow the jittered position at 64 texels per cell, so gx = 2.25 gives
      // column 144 and the mapping stays even. They are not wrapped here.
      grid.push_back({gx * cellWidth, gy * cellHeight, gy * 256.0f / kTextureCells,
                      gx * 256.0f / kTextureCells, uint8_t(light(random))});
    }
  }
  const auto at = [&](uint32_t i, uint32_t j) { return grid[j * (columns + 1) + i]; };
  std::vector<Triangle> triangles;
  uint32_t surface = 0;
  for (uint32_t j = 0; j < rows; ++j) {
    for (uint32_t i = 0; i < columns; ++i) {
      const Corner a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      // Neighbouring cells use identical copies of their shared corners, so edges meet exactly.
      // Both splits list their corners in the same turning direction.
      if ((i + j) % 2 == 0) {
        triangles.push_back({{a, b, c}, surface++ % kSurfaceCount});
        triangles.push_back({{a, c, d}, surface++ % kSurfaceCount});
      } else {
        triangles.push_back({{a, b, d}, surface++ % kSurfaceCount});
        triangles.push_back({{b, c, d}, surface++ % kSurfaceCount});
      }
    }
  }
  return triangles;
}

}  // namespace

std::string variantName(Variant variant) {
  switch (variant) {
    case Variant::Flat: return "flat";
    case Variant::Gouraud: return "gouraud";
    case Variant::Textured: return "textured";
    case Variant::TexturedGouraud: return "textured+gouraud";
    case Variant::TransparentFlat: return "transparent flat";
    case Variant::TexturedBilinear: return "textured bilinear";
    case Variant::TexturedMipBilinear: return "textured mip bilinear";
  }
  return "?";
}

size_t Workload::triangleCount() const {
  size_t count = 0;
  for (const auto& layer : layers) count += layer.size();
  return count;
}

Workload makeWorkload(uint32_t width, uint32_t height, uint32_t cell, uint32_t seed) {
  std::mt19937 random(seed);
  Workload workload{width, height, cell, {}};
  for (int layer = 0; layer < kLayers; ++layer) workload.layers.push_back(makeLayer(width, height, cell, random));
  return workload;
}

}  // namespace framebench
