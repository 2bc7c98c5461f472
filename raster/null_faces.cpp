// The rasterizers of the combinations that have none.
#include "xelk/face_raster.h"

void XELK_CLUT8NULLFace(Face*) {}

void XELK_RGB15NULLFace(Face*) {}
