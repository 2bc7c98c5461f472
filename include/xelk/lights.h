// Per-frame lighting of a transformed scene: Gouraud light terms at the vertices.
#pragma once

struct Scene;

// Adds the Lambert term of every switched-on light of non-zero intensity, attenuated by its
// range, to the lighting word of every vertex of every visible Gouraud-shaded object: an
// intensity kept within 6..254 in the CLUT8 model, a colour with channels kept within 0..255 in
// the RGB15 model. Expects the scene transform of the frame to have run.
void XELK_CalcGouraudLights(Scene* scene);
