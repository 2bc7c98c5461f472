#include "scene/band_rows.h"

namespace {

thread_local constinit BandRows threadRows = kEveryRow;

}  // namespace

BandRows paintedRows() { return threadRows; }

PaintedRowsScope::PaintedRowsScope(BandRows rows) : saved_(threadRows) { threadRows = rows; }

PaintedRowsScope::~PaintedRowsScope() { threadRows = saved_; }
