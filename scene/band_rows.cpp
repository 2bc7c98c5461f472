#include "scene/band_rows.h"

namespace {

// In the static TLS block: no lookup through __tls_get_addr per face, and nothing allocated
// lazily per thread for a module that was opened at run time.
[[gnu::tls_model("initial-exec")]] thread_local constinit BandRows threadRows = kEveryRow;

}  // namespace

BandRows paintedRows() { return threadRows; }

PaintedRowsScope::PaintedRowsScope(BandRows rows) : saved_(threadRows) { threadRows = rows; }

PaintedRowsScope::~PaintedRowsScope() { threadRows = saved_; }
