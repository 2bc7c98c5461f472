// A slow reference for the RGB15 rasterizers, written from the drawing rules alone: rows and
// spans from the edge positions in closed form, every pixel's attributes as its long-edge value
// plus the horizontal prestep plus i steps, and the pixel built stage by stage with run-time
// tests of the member's effects, sampling and weight. It reads the face, its owner and the
// render state exactly as the members do and writes XELK_Chunky16.
#pragma once

#include <cstdint>
#include <string_view>

#include "xelk/mesh.h"

// Draws the face as the member of these render type bits and variant ("", "_1TPP", "_4TPP",
// "_M1TPP", "_M4TPP" or "_const") does.
void rgb15ReferenceFace(uint32_t effects, std::string_view variant, const Face& face);
