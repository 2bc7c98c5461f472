// The visibility test of light-effect points: the pixel under a point is saved and replaced by
// a marker (pen 253, pixel 0xFD00) when the point is drawn; a point whose marker is still there
// after the main pass was not covered by a nearer face.
#pragma once

#include <cstddef>
#include <cstdint>

// The chunky buffer index of a screen position, from its whole parts.
size_t chunkyIndex(float screenX, float screenY);

// Writes the marker at the index, returning the pixel it replaces.
uint32_t markPoint(size_t index);

// Writes the marker again (a point marked before and drawn over since by its own object).
void remarkPoint(size_t index);

// True when the marker is still at the index; then the saved pixel is put back.
bool unmarkIfVisible(size_t index, uint32_t saved);
