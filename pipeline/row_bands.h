// A pass over the pixels of the view whose rows are independent of each other (each pixel is
// read and written by itself alone), run in bands of rows on the render threads.
#pragma once

#include <cstdint>

#include "pipeline/render_threads.h"

// Calls rows(first, end) for bands of rows that together cover `first` .. `end` - 1 once: one
// call on the calling thread when it renders alone, else one band per render thread.
template <class Rows>
void inRowBands(int32_t first, int32_t end, Rows&& rows) {
  BandWorkers& workers = renderWorkers();
  const uint32_t bands = workers.threads();
  const int64_t count = int64_t{end} - first;
  if (bands < 2 || count < 2) return rows(first, end);
  auto band = [&](uint32_t b) {
    rows(static_cast<int32_t>(first + count * b / bands),
         static_cast<int32_t>(first + count * (b + 1) / bands));
  };
  workers.run(bands, band);
}

// The same over rows 0 .. height - 1.
template <class Rows>
void inRowBands(int32_t height, Rows&& rows) {
  inRowBands(0, height, rows);
}
