// The workload's triangles drawn by the plain scalar reference (bench/scalar_reference.h) into
// an 8-bit view, with tables of the sizes ours reads: a 256 × 256 texture, shade and blend table.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bench/frame_workload.h"
#include "bench/scalar_reference.h"

namespace framebench {

// The reference's effect for a variant, or nothing for those it does not draw (the filtered ones).
std::optional<ScalarEffect> scalarEffect(Variant variant);

class ScalarFrame {
 public:
  ScalarFrame(const Workload& workload, ScalarEffect effect);

  void draw();
  uint64_t writtenPixels();

 private:
  void drawTriangle(size_t n);

  const Workload& workload_;
  ScalarEffect effect_;
  std::vector<uint8_t> pixels_, texture_, shade_, blend_;
  std::vector<ScalarCorner> corners_;  // three per triangle
  std::vector<uint8_t> pens_;
};

}  // namespace framebench
