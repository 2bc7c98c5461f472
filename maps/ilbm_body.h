// The BODY of an ILBM picture: plane rows, optionally ByteRun1-packed, converted to texels.
#pragma once

#include <cstdint>

#include "maps/ilbm_source.h"
#include "xelk/map.h"

struct Palette;

struct IlbmHeader {
  uint32_t width;   // 1..kMapMaxSide
  uint32_t height;  // 1..kMapMaxSide
  uint32_t planes;  // 1..24
  uint32_t masking;
  uint32_t compression;
};

struct IlbmColorMap {
  const uint8_t* rgb;  // red, green, blue per pen; null when the picture has no CMAP
  uint32_t size;       // bytes
};

// Bytes of one plane row: rows are padded to 16 pixels.
constexpr uint32_t ilbmRowBytes(uint32_t width) { return ((width + 15) & ~15u) / 8; }

// Decodes the BODY at the source's position into a new block of width × (height + 1) texels of
// `texelSize` bytes, the extra row left as zeros; null on any failure, with `reason` set. Palette
// pictures in RGB15 take their colours from `colorMap`; CLUT8 pictures of more than 8 planes are
// fitted to `palette`. Nothing is allocated unless the source holds enough bytes for the rows.
void* decodeIlbmBody(IlbmSource& source, const IlbmHeader& header, const IlbmColorMap& colorMap,
                     Palette* palette, uint32_t texelSize, MapReason& reason);
