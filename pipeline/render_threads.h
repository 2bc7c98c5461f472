// The threads XELK_RenderScene draws with: the module's band workers and the calling thread, and
// the screen faces the bands draw and the glow stamps of a frame, kept from frame to frame so a
// frame reuses the storage of the last. Made when first used; the module's server releases them
// when it ends.
#pragma once

#include "pipeline/band_workers.h"
#include "pipeline/glow_stamps.h"
#include "pipeline/screen_faces.h"

BandWorkers& renderWorkers();
ScreenFaceList& bandedFaces();
KeptGlowStamps& glowStamps();

// Stops the workers and frees the storage. Nothing of them is left to a destructor at exit,
// which could run while another thread unloads the module.
void releaseRenderThreads();
