// The light-effect pictures of a frame: for every visible light-effect point collected, each
// element of its effect drawn as its map scaled with the point's distance and placed along the
// line from the screen centre through the point, blended in by the element's table (CLUT8) or
// added at its level (RGB15).
#pragma once

#include "pipeline/post_entries.h"

struct XView;

// In collection order, after the shadow darkening; entries switched off draw nothing.
void drawLightEffectPictures(const PostEntries& post, XView& view);
