// The light transform of a frame.
#pragma once

struct Entity;

// Projects the light's camera-space position (its Matrix translation) and keeps the frame's
// clip code in bits 26 to 31 of LightFlags. A light at or beyond the near or far distance keeps
// its previous screen position and depth.
void XELK_TransformLight(Entity* light);
