// Scene files: IFF FORM "XELK" images of whole scenes, tested, loaded and saved from and to a
// file or memory. Loading is the only way the engine makes a scene.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct Scene Scene;

// Returns the image of the named map file in memory, or null to have the map read from the file
// of that name. The block must come from XELK_malloc and hold at least a raw 256 × 256 block of
// texels; the loader owns it from then on (a map that takes it raw keeps it, else it is freed).
typedef void* (*MapHookFunction)(const char* name);

enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_IsFileName = 0x803D0000,  // const char*: file to test
  XELKT_IsBuffer = 0x803D0001,    // memory to test, when no file name is given
  XELKT_IsError = 0x803D0002,     // int32_t*: receives 0 or -1

  XELKT_LoadFileName = 0x803D0100,      // const char*: file to read
  XELKT_LoadBuffer = 0x803D0101,        // memory image holding the whole FORM, when no file name
  XELKT_LoadError = 0x803D0102,         // int32_t*: receives 0 or -1
  XELKT_LoadMapHook = 0x803D0103,       // MapHookFunction: map files from memory
  XELKT_LoadPalette = 0x803D0104,       // Palette*: the CLUT8 palette; enables the colour tables
  XELKT_LoadMapNamesOnly = 0x803D0105,  // boolean: placeholder maps that carry only their names
  XELKT_LoadFault = 0x803D0106,         // SceneFileFault*: receives where and why a load failed

  XELKT_SaveFileName = 0x803D0200,  // const char*: file to write (created or truncated)
  XELKT_SaveBuffer = 0x803D0201,    // memory large enough for the image, when no file name
  XELKT_SaveError = 0x803D0202,     // int32_t*: receives 0 or -1
};

// Why a load failed, for a person to read: the chunk (its ID as a big-endian word, 0 for none),
// the chunk's offset in the file, and a SceneFileReason.
typedef struct SceneFileFault SceneFileFault;
struct SceneFileFault {
  uint32_t Chunk;
  uint32_t Offset;
  uint32_t Reason;
};

enum SceneFileReason XELK_ENUM_TYPE(uint32_t) {
  SFRNone = 0,
  SFRNoSource,     // neither a file name nor memory
  SFRCannotOpen,   // the file cannot be opened
  SFRNotScene,     // no FORM XELK header
  SFRPastEnd,      // a chunk or its header runs past the FORM or the file
  SFRSize,         // a fixed chunk of a size its table does not allow
  SFRRecords,      // a record chunk that is not a whole number of records
  SFRRecordSize,   // a record size smaller than the fields read
  SFRNoNul,        // a string chunk without its NUL
  SFRNoContext,    // no current record of the kind the chunk belongs to
  SFRVertexIndex,  // a face names a vertex beyond the vertex array
  SFRVertexCount,  // a morph form of another vertex count than its object
  SFRSecondArray,  // a second vertex or face array for one object
  SFRMap,          // a map that cannot be loaded
  SFRNoParent,     // no entity of the parent's name
  SFRNoForm,       // a morph key without a form of its object by that name
  SFREmptyForm,    // a morph form without vertices in an object that has them
  SFRNoEffect,     // no light effect of that name
  SFROutOfMemory,  // memory ran out
  SFRNoTable,      // a colour table cannot be made
  SFRReasonCount
};

static inline const char* sceneFileReasonText(uint32_t reason) {
  static const char* const kTexts[SFRReasonCount] = {
      "no fault",
      "neither a file name nor memory was given",
      "the file cannot be opened",
      "not a scene file (no FORM XELK header)",
      "runs past the end of the FORM or the file",
      "has a size its kind of chunk does not allow",
      "is not a whole number of records",
      "has records smaller than their fields",
      "holds a name without its terminating NUL",
      "comes without the record it belongs to (entity, effect, element, morph form or key)",
      "names a vertex beyond the object's vertices",
      "has another number of vertices than its object",
      "is a second vertex or face array for the object",
      "names a map that cannot be loaded",
      "names a parent that is not in the scene",
      "names no morph form of its object",
      "shows a morph form without vertices",
      "names a light effect that is not in the scene",
      "out of memory",
      "a colour table cannot be made",
  };
  return reason < SFRReasonCount ? kTexts[reason] : "unknown reason";
}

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

XELK_END_C_DECLS
