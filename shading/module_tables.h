// The module-wide tables the host builds once after start.
#pragma once

#include <cstdint>

// 64 KB, h = shine level, l = pen.
extern uint8_t* XELK_ShineLUT;
// 256 environment-map coordinates, entry k for the normal component 127 − k.
extern int32_t* XELK_ArcSineTable;
