// Object mapping: texture coordinates for every face of an object, from its corners projected
// onto a plane, a cylinder or a sphere placed around it in the object's own space.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct Entity Entity;
typedef struct Face Face;

// Projections (XELKT_MapType) and axes (XELKT_MapAxis).
enum XELK_ENUM_TYPE(uint32_t) {
  XELK_MapPlanar = 0,
  XELK_MapCylindrical = 1,
  XELK_MapSpherical = 2,
};
enum XELK_ENUM_TYPE(uint32_t) {
  XELK_MapAxisX = 0,
  XELK_MapAxisY = 1,
  XELK_MapAxisZ = 2,
};

// Tags of XELK_MapObjectA. The two integer tags carry their value; the data of the float tags
// is the address of the float. A tag that is absent sets its default, so every call sets all.
enum XELK_ENUM_TYPE(uint32_t) {
  XELKT_MapType = 0x803D0A00,        // projection (planar)
  XELKT_MapAxis = 0x803D0A01,        // axis of the projection (X)
  XELKT_MapSizeX = 0x803D0A02,       // const float*: object units per texel along X (1.0)
  XELKT_MapSizeY = 0x803D0A03,       // const float*: along Y (1.0)
  XELKT_MapSizeZ = 0x803D0A04,       // const float*: along Z (1.0)
  XELKT_MapCenterX = 0x803D0A05,     // const float*: centre of the projection (0.0)
  XELKT_MapCenterY = 0x803D0A06,     // const float*
  XELKT_MapCenterZ = 0x803D0A07,     // const float*
  XELKT_MapWrapWidth = 0x803D0A08,   // const float*: map widths once around the axis (1.0)
  XELKT_MapWrapHeight = 0x803D0A09,  // const float*: map heights pole to pole (1.0)
};

// Sets the mapping from the tags, then maps every face of the object (kind 1 or 2) in array
// order. A projection or axis out of range leaves the faces as they are.
void XELK_MapObjectA(Entity* entity, const TagItem* tags);

// Stores the six mapping coordinates of one face (row and column of each corner, in texels)
// from the current mapping. One turn around the axis spans 256 × wrap width texels of columns,
// pole to pole 256 × wrap height of rows, both running from 0 towards negative values.
void XELK_MapFace(Face* face);

XELK_END_C_DECLS
