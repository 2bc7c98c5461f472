/*
 * Keeps the active span path in one variable, set by initialPath during static initialisation and
 * replaced by useSpanPath, both of which store a path only after spanPathSupported accepts it.
 */
#include "raster/simd/span_path.h"

#include <cstdlib>

namespace {

SpanPath widestSupported() {
  if (spanPathSupported(SpanPath::Avx512)) return SpanPath::Avx512;
  if (spanPathSupported(SpanPath::Avx2)) return SpanPath::Avx2;
  return SpanPath::Scalar;
}

SpanPath initialPath() {
  const char* asked = std::getenv("XELK_SPAN_PATH");
  if (asked != nullptr) {
    const std::optional<SpanPath> path = spanPathOfName(asked);
    if (path && spanPathSupported(*path)) return *path;
  }
  return widestSupported();
}

}  // namespace

namespace span_path_detail {
// Zero-initialised, and so Scalar, until initialPath has run; a static initialiser of another
// source that runs earlier reads the scalar path.
SpanPath active = initialPath();
}

std::string_view spanPathName(SpanPath path) {
  switch (path) {
    case SpanPath::Scalar:
      return "scalar";
    case SpanPath::Avx2:
      return "avx2";
    case SpanPath::Avx512:
      return "avx512";
  }
  return "scalar";
}

std::optional<SpanPath> spanPathOfName(std::string_view name) {
  for (const SpanPath path : kSpanPaths) {
    // The match is exact and case-sensitive: "AVX2" finds nothing, and initialPath then falls back
    // to widestSupported.
    if (spanPathName(path) == name) return path;
  }
  return std::nullopt;
}

bool spanPathSupported(SpanPath path) {
  // initialPath gets here during static initialisation, so the feature data is set up before it is
  // queried.
  __builtin_cpu_init();
  switch (path) {
    case SpanPath::Scalar:
      return true;
    case SpanPath::Avx2:
      return __builtin_cpu_supports("avx2");
    case SpanPath::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
             __builtin_cpu_supports("bmi2");
  }
  return false;
}

SpanPath useSpanPath(SpanPath path) {
  // Returned even when path is refused, so handing the result back to useSpanPath restores the
  // earlier state either way.
  const SpanPath before = span_path_detail::active;
  if (spanPathSupported(path)) span_path_detail::active = path;
  return before;
}
