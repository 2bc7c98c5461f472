// The rows of the view a thread paints. While the main pass of a frame is drawn in bands, each
// band thread paints the rows of its band and nothing else; every other time a thread paints
// every row. Rasterizers walk a face from its top row, or move their walk down to the band's
// first row exactly as stepping would leave it (the shadow passes), so each row they paint is
// computed exactly as it is when the whole face is drawn.
#pragma once

#include <cstdint>
#include <limits>

struct BandRows {
  int32_t first;  // the first row painted
  int32_t end;    // the row after the last one painted

  bool contains(int32_t row) const { return row >= first && row < end; }
};

inline constexpr BandRows kEveryRow{std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max()};

// The calling thread's rows.
BandRows paintedRows();

// Limits the calling thread to `rows` while it lives.
class PaintedRowsScope {
 public:
  explicit PaintedRowsScope(BandRows rows);
  ~PaintedRowsScope();
  PaintedRowsScope(const PaintedRowsScope&) = delete;
  PaintedRowsScope& operator=(const PaintedRowsScope&) = delete;

 private:
  BandRows saved_;
};
