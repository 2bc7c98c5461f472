// The mesh records of objects: vertices, triangles, shared edges and morph target shapes.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

typedef struct Entity Entity;

typedef struct Vertex Vertex;
struct Vertex {
  float Position[3];   // object space
  float Normal[3];     // object space, length up to 127
  float CamPos[3];     // camera space
  float CamNormal[3];  // camera space; x and y hold whole numbers
  float ScreenX, ScreenY;
  float EnvRow, EnvCol;
  float TexRow, TexCol;
  uint32_t BaseLight;  // float bits 0..1 in CLUT8, 0x00RRGGBB in RGB15
  int32_t Light;       // CLUT8 intensity 6..254, RGB15 colour 0x00RRGGBB
  uint32_t VertexFlags;
  uint16_t SavedPixel;
  uint16_t ClipCode;
};

typedef struct Edge Edge;
struct Edge {
  Vertex* Vert[2];
  int8_t Facing;
  uint8_t LitReversed;
  uint16_t UseCount;
};

typedef struct Face Face;
struct Face {
  Vertex* Vert[3];
  float TexCoord[6];  // row and column of corners 0, 1, 2, in texels
  float Depth;
  Entity* Owner;
  int32_t FaceFlags;  // bit 31: needs clipping this frame
  Edge* FaceEdges[3];  // in a volume face the first word is the volume offset
  uint8_t EdgeReversed[3];
  uint8_t StencilStep;
  float Normal[3];
  float CamNormal[3];
  float PlaneDist;
};

// One target shape of a morph object: per vertex, position x, y, z and normal x, y, z.
typedef struct MorphForm MorphForm;
struct MorphForm {
  MorphForm* Next;
  char* Name;
  float* Data;
};

XELK_END_C_DECLS
