// The visibility test of light-effect points: the pixel under a point is saved and replaced by
// a marker (pen 253, pixel 0xFD00) when the point is drawn; a point whose marker is still there
// after the main pass was not covered by a nearer face.
#pragma once

#include <cstddef>
#include <cstdint>

// The chunky buffer index of a screen position, from its whole parts.
size_t chunkyIndex(float screenX, float screenY);

// Writes the marker at the index and saves the pixel it replaces in `saved`. In a main pass
// drawn in bands both happen in the band of the index's row, after the faces before them.
void markPoint(size_t index, uint16_t& saved);
void markPoint(size_t index, uint32_t& saved);

// Writes the marker again (a point marked before and drawn over since by its own object); in
// bands as markPoint.
void remarkPoint(size_t index);

// markPoint and remarkPoint at once: `saved`, when not null, receives the pixel replaced.
template <class Saved>
void markPointNow(size_t index, Saved* saved);

// Whether a saved pixel may be one of the glow pass's markers, which lie above the point marker.
bool mayBeGlowMarker(uint32_t saved);

// True when the marker is still at the index; then the saved pixel is put back.
bool unmarkIfVisible(size_t index, uint32_t saved);
