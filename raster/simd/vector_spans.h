// How the vector span loops plug into the members. A family declares, for a lanes type L and a
// member, a class template with one static `paint` that draws a whole run of pixels left to
// right from the values at its leftmost pixel; its definition is written once over L (lane
// operations named alike in Avx2Lanes and Avx512Lanes) and instantiated only in the sources
// compiled for each instruction set (spans_avx2.cpp, spans_avx512.cpp). Those sources define
// nothing but these instantiations and call only the lanes and each other's inline templates,
// so no function compiled there for wider instructions is shared with the rest of the engine
// (the templates they instantiate all carry a lanes type). A member calls its loop through
// vectorRun, which picks the lanes by the active path; the CLUT8 members of one pen or one
// 256-entry row hand whole faces to the AVX-512 lanes instead (raster/clut8/clut8_face_rows.h).
#pragma once

#include <cstdint>

#include "raster/simd/span_path.h"

struct Avx2Lanes;
struct Avx512Lanes;

// Calls Kernel<Avx2Lanes, M>::paint or Kernel<Avx512Lanes, M>::paint with the arguments, by the
// active path; false on the scalar path.
template <template <class, class> class Kernel, class M, class... A>
inline bool vectorRun(A&&... arguments) {
  switch (activeSpanPath()) {
    case SpanPath::Avx2:
      Kernel<Avx2Lanes, M>::paint(arguments...);
      return true;
    case SpanPath::Avx512:
      Kernel<Avx512Lanes, M>::paint(arguments...);
      return true;
    case SpanPath::Scalar:
      break;
  }
  return false;
}

// The 16.16 value of a run's last pixel, exactly (in 64 bits, without the 32-bit wrap).
inline int64_t runLastValue(int32_t first, int32_t step, int32_t count) {
  return int64_t{first} + int64_t{step} * (count - 1);
}

// Whether every pixel's integer part lies in 0 .. last, from the run's first and last value, so
// that the run can skip the clamp (the values change linearly along the run).
inline bool staysInside(int32_t first, int32_t step, int32_t count, int32_t last) {
  const int64_t end = runLastValue(first, step, count);
  const int64_t limit = (int64_t{last} + 1) << 16;
  return first >= 0 && int64_t{first} < limit && end >= 0 && end < limit;
}
