// Scene files: IFF FORM "XELK" images of whole scenes, tested, loaded and saved from and to a
// file or memory. Loading is the only way the engine makes a scene.
#pragma once

#include <cstdint>

#include "xelk/tags.h"

struct Scene;

// Returns the image of the named map file in memory, or null to have the map read from the file
// of that name. The block must come from XELK_malloc and hold at least a raw 256 × 256 block of
// texels; the loader owns it from then on (a map that takes it raw keeps it, else it is freed).
typedef void* (*MapHookFunction)(const char* name);

enum : uint32_t {
  XELKT_IsFileName = 0x803D0000,  // const char*: file to test
  XELKT_IsBuffer = 0x803D0001,    // memory to test, when no file name is given
  XELKT_IsError = 0x803D0002,     // int32_t*: receives 0 or -1

  XELKT_LoadFileName = 0x803D0100,      // const char*: file to read
  XELKT_LoadBuffer = 0x803D0101,        // memory image holding the whole FORM, when no file name
  XELKT_LoadError = 0x803D0102,         // int32_t*: receives 0 or -1
  XELKT_LoadMapHook = 0x803D0103,       // MapHookFunction: map files from memory
  XELKT_LoadPalette = 0x803D0104,       // Palette*: the CLUT8 palette; enables the colour tables
  XELKT_LoadMapNamesOnly = 0x803D0105,  // boolean: placeholder maps that carry only their names

  XELKT_SaveFileName = 0x803D0200,  // const char*: file to write (created or truncated)
  XELKT_SaveBuffer = 0x803D0201,    // memory large enough for the image, when no file name
  XELKT_SaveError = 0x803D0202,     // int32_t*: receives 0 or -1
};

// 1 when the source begins "FORM", any size, "XELK"; else 0. The error is -1 only when there is
// no source or its 12 bytes cannot be read.
uint32_t XELK_IsXELKA(const TagItem* tags);
// A new scene with everything the file holds, its maps loaded (or shared by name), names linked,
// normals made, morph objects at frame 0, and with a palette every colour table it needs; null
// on any fault in the file, a missing map or name, or want of memory, with nothing left behind.
// A reference held by a map chunk with XELKT_LoadMapNamesOnly is a placeholder map without
// pixels in the scene's map list (shared by name, freed with the scene).
Scene* XELK_LoadSceneA(const TagItem* tags);
// The bytes written (the whole file), or 0. Records that others refer to by name and have none
// are written under made-up names ("entity 3", "form 1", "effect 2"), so the file loads back.
uint32_t XELK_SaveSceneA(Scene* scene, const TagItem* tags);
// Reserved entries that keep the function table's numbering: they give back their argument.
const TagItem* XELK_LoadObjectA(const TagItem* tags);
const TagItem* XELK_SaveObjectA(const TagItem* tags);
