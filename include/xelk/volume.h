// Volumes: translucent boxes of voxels drawn as three stacks of parallel slices, one stack
// across each of the entity's axes. Each frame the scene transform draws the stack whose axis
// runs most nearly along the line of sight; in RGB15 every slice blends the volume's colour
// over the frame, with a constant weight or one taken from the transparency map.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct Entity Entity;
typedef struct Face Face;
typedef struct VolumeEntity VolumeEntity;

// Tags of XELK_SetVolumeAttrsA. A missing tag keeps the current value.
enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_VolumeSizeX = 0x803D0F00,     // float: edge length along x
  XELKT_VolumeSizeY = 0x803D0F01,     // float: edge length along y
  XELKT_VolumeSizeZ = 0x803D0F02,     // float: edge length along z
  XELKT_VolumeResX = 0x803D0F03,      // voxels along x, a power of two
  XELKT_VolumeResY = 0x803D0F04,      // voxels along y, a power of two
  XELKT_VolumeResZ = 0x803D0F05,      // voxels along z, a power of two
  XELKT_VolumeColor = 0x803D0F06,     // 0xTTRRGGBB
  XELKT_VolumeTrans = 0x803D0F07,     // 0..255: the byte TT, over XELKT_VolumeColor's
  XELKT_VolumeRed = 0x803D0F08,       // 0..255: the byte RR
  XELKT_VolumeGreen = 0x803D0F09,     // 0..255: the byte GG
  XELKT_VolumeBlue = 0x803D0F0A,      // 0..255: the byte BB
  XELKT_VolumeColorMap = 0x803D0F0B,  // Boolean, low 16 bits: keep a colour map
  XELKT_VolumeTransMap = 0x803D0F0C,  // Boolean, low 16 bits: keep a transparency map
};

// VolumeFlags.
enum XELK_ENUM_TYPE(uint32_t) {
  VFColorMap = 0x1,  // a colour map is requested
  VFTransMap = 0x2,  // a transparency map is requested
};

// The stacks, by the entity axis they run along.
enum XELK_ENUM_TYPE(uint32_t) {
  XELK_VolumeStackX = 0,
  XELK_VolumeStackY = 1,
  XELK_VolumeStackZ = 2,
};

// Sets the attributes of a kind-4 entity from the tags and rebuilds what they change: the maps
// and all three stacks unless the resolutions stay and both maps were and are requested; the
// slice corners whenever a size tag is given or the stacks were rebuilt. The transparency map
// gets new noise on every call. SurfaceFlags becomes exactly volume and two-sided. Returns how
// many of the thirteen tags the list holds. A resolution whose X·Y passes 65,536, or that is
// not a power of two, cannot be addressed: such a call changes nothing and returns 0.
uint32_t XELK_SetVolumeAttrsA(Entity* entity, const TagItem* tags);
// Reads and writes nothing; returns 0.
uint32_t XELK_GetVolumeAttrsA(Entity* entity, const TagItem* tags);

// The RGB15 volume rasterizers (see xelk/face_raster.h for what a rasterizer reads): each covered
// pixel moves towards VolumeColor by w/32. XELK_RGB15VolFace draws with the map variant when the
// transparency map is requested and present, else with the constant one.
void XELK_RGB15VolFace(Face* face);
// w = T >> 3 for every pixel.
void XELK_RGB15VolFace_COLORCONST_TRANSCONST(Face* face);
// w from the transparency map, bilinear between four voxels of the slice, >> 3.
void XELK_RGB15VolFace_COLORCONST_TRANSMAP(Face* face);

XELK_END_C_DECLS

#ifdef __cplusplus
// The engine's own C++ helpers of the stacks (the module does not export them).
// The stack whose axis contributes most to camera depth, by the third column of the entity's
// Matrix: x when |m02| passes both others, else y when |m12| passes |m22|, else z (ties go to
// the later axis).
uint32_t chooseVolumeStack(const VolumeEntity& volume);
// Points VertexCount, Vertices, FaceCount and Faces at the stack (no vertices and no faces when
// its arrays could not be made) and sets the four addressing fields for it.
void useVolumeStack(VolumeEntity& volume, uint32_t stack);
#endif
