// Texture maps: pictures in the current texel format, loaded from IFF ILBM pictures or raw
// 256 × 256 texel blocks, with optional bump, alpha and mip planes.
#pragma once

#include <assert.h>
#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct Palette Palette;
typedef struct Scene Scene;

// Map Flags.
enum XELK_ENUM_TYPE(uint32_t) {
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
typedef struct Map Map;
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
enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_MapName = 0x803D0800,       // const char*: the name; the file when no memory is given
  XELKT_MapMemory = 0x803D0801,     // an ILBM picture in memory, or a raw 256 × 256 texel block
  XELKT_MapError = 0x803D0802,      // int32_t*: receives 0 on success, -1 on failure
  XELKT_MapScene = 0x803D0803,      // Scene*: its palette fits colours, its map list gets the map
  XELKT_MapBump = 0x803D0804,       // boolean: build the bump plane
  XELKT_MapAlpha = 0x803D0805,      // boolean: build the alpha plane
  XELKT_MapMip = 0x803D0806,        // boolean: build mip levels
  XELKT_MapMipLevels = 0x803D0807,  // most mip levels wanted (65535)
  XELKT_MapRaw = 0x803D0808,        // int32_t*: receives 1 when a returned map took its texels raw
  XELKT_MapReason = 0x803D0809,     // uint32_t*: receives a MapReason (below)
};

// The largest map: at most kMapMaxSide texels a side. Texel coordinates are 16.16 fixed point
// in signed 32-bit words, so no side can pass 32768 texels, and the byte offset of every texel
// in a map's planes must fit a signed 32-bit word as well: at 32768 × 32768 the RGB15 texels
// with their extra row alone take 2^31 + 65536 bytes. 16384, the power of two below, leaves
// the largest map's texels 512 MiB (about 683 MiB with every mip level). Larger ILBM pictures
// are refused before anything is allocated for them.
enum XELK_ENUM_TYPE(uint32_t) { kMapMaxSide = 16384 };

// What XELKT_MapReason receives, set before every return of XELK_LoadMapA:
//  - a map and error 0: MRNone when the texels come from an ILBM picture; otherwise they were
//    taken raw, and the reason says why the data is no picture the loader reads;
//  - null, or a map and error -1 (its mip levels failed): why the load failed.
enum MapReason XELK_ENUM_TYPE(uint32_t) {
  MRNone = 0,
  MRNoColorModel,     // no colour model with a texel format is set
  MRNoSource,         // neither a name nor memory was given
  MROutOfMemory,      // memory ran out
  MRCannotOpen,       // the file cannot be opened
  MRShortRawFile,     // the file is shorter than a raw block
  MRNotIlbm,          // no FORM ILBM header
  MREmptyForm,        // the FORM holds no chunks
  MRChunkPastForm,    // a chunk, or its header, runs past the end of the FORM or the file
  MRShortBmhd,        // the BMHD is shorter than 20 bytes
  MRBmhdAfterBody,    // a BMHD after the BODY
  MRNoSize,           // width or height 0
  MRTooLarge,         // a side longer than kMapMaxSide
  MRPlanes,           // no planes, or more than 24
  MRNeedsPalette,     // CLUT8: a true-colour picture and no palette to fit it to
  MRCompression,      // compression other than none and ByteRun1
  MRBodyBeforeBmhd,   // a BODY before the BMHD
  MRSecondBody,       // a second BODY
  MRNoColorMap,       // RGB15: a palette picture without colours before its BODY
  MRPenWithoutColor,  // RGB15: a pen beyond the picture's colour map
  MRBodyCut,          // the BODY ends before the last row
  MRRunPastRow,       // a ByteRun1 literal or run crosses the end of a plane row
  MRBodyPastChunk,    // the BODY's rows run past its chunk and more chunks follow
  MRNoBody,           // no BODY
  MRMipSides,         // mip levels need both sides powers of two
  MRReasonCount
};

// A short text for a MapReason, to follow a file name in a message; "unknown reason" for any
// other value.
static_assert(kMapMaxSide == 16384, "the text of MRTooLarge names the largest side");
static inline const char* mapReasonText(uint32_t reason) {
  static const char* const kTexts[MRReasonCount] = {
      "no fault",
      "no colour model is set (CLUT8 or RGB15)",
      "neither a file name nor memory was given",
      "out of memory",
      "the file cannot be opened",
      "the file is shorter than a raw block of 256 x 256 texels",
      "not an IFF ILBM picture (no FORM ILBM header)",
      "the FORM holds no chunks",
      "a chunk runs past the end of the FORM or the file",
      "BMHD chunk is shorter than 20 bytes",
      "BMHD chunk comes after the BODY",
      "the picture has a width or height of 0",
      "the picture is larger than a map can be (at most 16384 x 16384 texels)",
      "the picture has no bitplanes or more than 24",
      "a true-colour picture needs a palette in the CLUT8 model",
      "unknown compression (only 0, none, and 1, ByteRun1, are read)",
      "BODY chunk comes before the BMHD",
      "a second BODY chunk",
      "a palette picture needs a CMAP before its BODY in the RGB15 model",
      "a pixel uses a pen the CMAP has no colour for",
      "BODY ends before the last row",
      "a ByteRun1 run crosses the end of a plane row",
      "BODY rows run past the end of the BODY chunk",
      "no BODY chunk",
      "mip levels need sides that are powers of two",
  };
  return reason < MRReasonCount ? kTexts[reason] : "unknown reason";
}

// Loads a map from an ILBM picture, or takes the data as a raw 256 × 256 block when it is not
// one. Maps need a colour model: before the first XELK_SetRenderColorModel, or with a model other
// than CLUT8 and RGB15, nothing loads. Running out of memory fails the load; it never makes a
// picture raw.
//
// Who owns the XELKT_MapMemory block: it stays the caller's, unless the data is taken raw and
// a map is returned (XELKT_MapRaw receives 1, also when the map comes with error -1 because its
// mip levels failed). Then the block is the map's texels and the map frees it: XELK_FreeMap (or
// XELK_FreeScene for a scene's map) frees it, and XELK_AddMipToMap frees it when the mip levels
// replace Pixels; the caller neither frees the block nor uses its address again. Comparing
// Pixels with the block does not tell whether the map took it, since mip levels replace Pixels.
// When null is returned the block is the caller's, whatever failed. So a block that may be
// taken raw must come from XELK_malloc and hold at least 256 × 256 texels.
Map* XELK_LoadMapA(const TagItem* tags);

// Reads an ILBM picture from the file `name` or, when name is null, from `memory`, whose bytes
// are read no further than its FORM size says. Returns a new block of width × (height + 1)
// texels (the last row a copy of row 0), or null. CLUT8 pictures of more than 8 planes are
// fitted to `palette`. Pictures with a side longer than kMapMaxSide, or whose rows need more
// bytes than the FORM (or the file) holds, are refused before their texels are allocated.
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

XELK_END_C_DECLS
