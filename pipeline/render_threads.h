// The threads XELK_RenderScene draws with: the module's band workers and the calling thread.
#pragma once

#include "pipeline/band_workers.h"

// The module's workers, started by XELK_SetRenderThreads and stopped by it or when the module's
// server ends.
BandWorkers& renderWorkers();
