// The frame's last passes over its pixels: the shadow darkening, the light-effect pictures and
// the glow tint, in that order. Each changes a pixel by its own value alone, so the three run as
// one run of bands of rows on the render threads, each band taking them in turn over its rows.
#pragma once

#include "pipeline/post_entries.h"

struct Scene;
struct XView;

// The darkening only when `shadows`; the pictures of the points collected in `post`.
void finishPixels(const Scene& scene, XView& view, const PostEntries& post, bool shadows);
