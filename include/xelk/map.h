// Texture maps: pictures in the current texel format, loaded from IFF ILBM pictures or raw
// 256 × 256 texel blocks, with optional bump, alpha and mip planes.
#pragma once

#include <cstdint>

#include "xelk/tags.h"

struct Palette;
struct Scene;

// Map Flags.
enum : uint32_t {
  MFBump = 0x1,            // Bump holds the bump plane
  MFAlpha = 0x2,           // Alpha8 holds the alpha plane
  MFMip = 0x4,             // mip levels were requested; MipLevels is set
  MF256 = 0x100,           // 256 × 256
  MFPowerOfTwo = 0x200,    // both sides powers of two; shifts and masks valid
  MFSquare = 0x400,        // Width = Height
};

// Texels are CLUT8 pens (one byte) or RGB15 words 0RRRRRGGGGGBBBBB, in the colour model current
// when the map was loaded. A map read from an ILBM picture holds Height + 1 rows: the last is a
// copy of row 0, so a reader may step one row past the bottom; a raw map holds exactly 256 rows.
struct Map {
  Map* Next;
  char* Name;  // owned copy of the name loaded under, or null
  uint32_t Width;
  uint32_t Height;
  uint32_t WidthShift;   // log2(Width) when MFPowerOfTwo
  uint32_t HeightShift;  // log2(Height) when MFPowerOfTwo
  uint32_t WidthMask;    // Width - 1 when MFPowerOfTwo
  uint32_t HeightMask;   // Height - 1 when MFPowerOfTwo
  uint32_t PixelSize;    // bytes per texel at load time
  void* Pixels;          // owned; with mip levels, all levels one after another
  uint16_t* Bump;        // Width × Height signed offsets dy × 256 + dx, or null; owned
  uint8_t* Alpha8;       // Width × (Height + 1) bytes, or null; owned
  uint32_t Flags;
  uint32_t MipLevels;  // levels below the full-size one
  void** MipTable;     // MipLevels + 1 level starts inside Pixels, or null; owned
};

// Tags of XELK_LoadMapA.
enum : uint32_t {
  XELKT_MapName = 0x803D0800,       // const char*: the name; the file when no memory is given
  XELKT_MapMemory = 0x803D0801,     // an ILBM picture in memory, or a raw 256 × 256 texel block
  XELKT_MapError = 0x803D0802,      // int32_t*: receives 0 on success, -1 on failure
  XELKT_MapScene = 0x803D0803,      // Scene*: its palette fits colours, its map list gets the map
  XELKT_MapBump = 0x803D0804,       // boolean: build the bump plane
  XELKT_MapAlpha = 0x803D0805,      // boolean: build the alpha plane
  XELKT_MapMip = 0x803D0806,        // boolean: build mip levels
  XELKT_MapMipLevels = 0x803D0807,  // most mip levels wanted (65535)
};

// Loads a map from an ILBM picture, or takes the data as a raw 256 × 256 block when it is not
// one. A raw memory block becomes the map's Pixels as it is, so it must come from XELK_malloc.
// Maps need a colour model: before the first XELK_SetRenderColorModel, or with a model other
// than CLUT8 and RGB15, nothing loads.
Map* XELK_LoadMapA(const TagItem* tags);

// Reads an ILBM picture from the file `name` or, when name is null, from `memory`, whose bytes
// are read no further than its FORM size says. Returns a new block of width × (height + 1)
// texels (the last row a copy of row 0), or null. CLUT8 pictures of more than 8 planes are
// fitted to `palette`.
void* XELK_LoadMapIFF(const char* name, const void* memory, uint32_t* width, uint32_t* height,
                      Palette* palette);

// The first map of the scene's list loaded under `name`; maps without a name never match.
Map* XELK_GetMapA(Scene* scene, const char* name, const TagItem* tags);

// Frees the map and all it owns; it does not unlink it from a scene's list.
void XELK_FreeMap(Map* map);

// Adds an alpha plane: in RGB15 the mean of each texel's channels, in CLUT8 all zero.
uint8_t* XELK_AddAlpha8ToMap(Map* map);

// Asks for up to `most` mip levels; RGB15 maps get them built by 2 × 2 box filtering. Returns
// the map's Pixels (replaced in RGB15), or null when a side is not a power of two or memory
// runs out.
void* XELK_AddMipToMap(Map* map, uint32_t most);
