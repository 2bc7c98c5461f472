// The last step of a shadow frame's mask: every pixel whose stencil counter is not 0 turned
// black.
#pragma once

struct Scene;
struct XView;

// Blackens the drawing buffer under the frame's stencil: in CLUT8 with the palette's pen nearest
// to black, found once per call (a scene without a palette is left as drawn); in RGB15 with
// pixel 0; in any other model not at all. Nothing without a stencil this frame.
void darkenShadowedPixels(const Scene& scene, const XView& view);
