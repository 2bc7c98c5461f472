// Which span loops the rasterizers run: the scalar ones, or the vector ones for AVX2 or AVX-512
// where the processor has them. The path is chosen once, when the engine's code is loaded, from
// the processor's features: the widest it supports. Every vector path paints exactly the pixels
// of the scalar loops; the scalar loops are the reference the others are tested against.
//
// XELK_SPAN_PATH=scalar|avx2|avx512 in the environment asks for one path (for tests and
// measurements); a path the processor lacks is not taken, the widest supported one is.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class SpanPath : uint8_t {
  Scalar,
  Avx2,    // 8 lanes of 32 bits
  Avx512,  // 16 lanes of 32 bits; needs AVX-512 F, BW, VL and VBMI, and BMI2
};

inline constexpr SpanPath kSpanPaths[] = {SpanPath::Scalar, SpanPath::Avx2, SpanPath::Avx512};

std::string_view spanPathName(SpanPath path);
std::optional<SpanPath> spanPathOfName(std::string_view name);

// Whether this processor can run the path.
bool spanPathSupported(SpanPath path);

namespace span_path_detail {
extern SpanPath active;
}

// The path the rasterizers take now.
inline SpanPath activeSpanPath() { return span_path_detail::active; }

// Makes the rasterizers take `path` from now on, if the processor supports it; returns the path
// taken before. For tests and benchmarks that compare the paths; never while faces are drawn.
SpanPath useSpanPath(SpanPath path);
