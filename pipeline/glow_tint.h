// The end of a glow frame: every distance buffer used in the frame tints the pixels of its dirty
// rectangle towards its glow colour by their distance values.
#pragma once

struct Scene;

// CLUT8: pen = tint table[pen × 256 + distance]. RGB15: each channel c becomes
// (c × (255 − d) + g × trunc(d × Intensity)) >> 8 with g the glow colour's channel, saturated.
// Pixels of distance 0 are left alone; so is a buffer not of the chunky buffer's size.
void tintGlowBuffers(const Scene& scene);
