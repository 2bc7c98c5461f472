// The rasterizer families that have been built: each one's header specialises FaceFamily
// (raster/face_family.h). A new family adds its header here and nothing else.
#pragma once

#include "raster/clut8/clut8_family.h"
#include "raster/face_family.h"
