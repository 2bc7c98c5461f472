// Bitplanes to chunky pixels. A planar row holds one bit of every pixel per plane, the leftmost
// pixel of each byte in its most significant bit; a chunky pixel gathers bit k from plane k.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

// work[0..7]: one byte of each of planes 0..7. Leaves the 8 pixels, leftmost first, in work[8..15].
void p2c_8(uint8_t work[16]);

// Converts one row of 8 consecutive plane rows, rowBytes bytes each, into 8 × rowBytes pixels.
void p2c_line(const uint8_t* planes, uint8_t* chunky, uint32_t rowBytes);

// Converts one row of 24 consecutive plane rows into 8 × rowBytes pixels of 3 bytes each: red from
// planes 0..7, green from 8..15, blue from 16..23.
void p2c_line24(const uint8_t* planes, uint8_t* chunky, uint32_t rowBytes);

XELK_END_C_DECLS
