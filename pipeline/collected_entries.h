// The pass over the entries the main pass collected, near to far: the light-effect points'
// visibility (a point still marked is visible and gets its pixel back, a covered one is switched
// off) and the glow stamping of the glowing objects' faces.
#pragma once

#include "pipeline/post_entries.h"

struct Scene;
struct XView;

void runCollectedEntries(Scene& scene, XView& view, const PostEntries& post);
