// A pass over the pixels of the view whose rows are independent of each other (each pixel is
// read and written by itself alone), run in bands of rows on the render threads.
#pragma once

#include <cstdint>

#include "pipeline/render_threads.h"

// Calls rows(first, end) for bands of rows that together cover 0 .. height - 1 once: one call on
// the calling thread when it renders alone, else one band per render thread.
template <class Rows>
void inRowBands(int32_t height, Rows&& rows) {
  BandWorkers& workers = renderWorkers();
  const uint32_t bands = workers.threads();
  if (bands < 2 || height < 2) return rows(int32_t{0}, height);
  auto band = [&](uint32_t b) {
    rows(static_cast<int32_t>(int64_t{height} * b / bands),
         static_cast<int32_t>(int64_t{height} * (b + 1) / bands));
  };
  workers.run(bands, band);
}
