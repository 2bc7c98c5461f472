// A slow reference for the CLUT8 rasterizers, written from the drawing rules alone: the same
// set-up arithmetic, then every pixel evaluated on its own (attributes as start + i × step) and
// shaded stage by stage with run-time tests of the effect bits. It reads the face, its owner and
// the render state exactly as the members do and writes XELK_Chunky8.
#pragma once

#include <cstdint>
#include <string>

#include "xelk/mesh.h"

// Draws the face as the member of these render type bits does.
void clut8ReferenceFace(uint32_t effects, const Face& face);

// Draws the face as the plain textured member of any power-of-two map does; returns the line it
// prints when it abandons the face, or an empty string.
std::string clut8ReferenceTxtFaceExp(const Face& face);
