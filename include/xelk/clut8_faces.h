// The face rasterizers of the 8-bit colour model: one per combination of effects in the CLUT8
// dispatch table, each drawing one face into XELK_Chunky8 (see xelk/face_raster.h for what they
// read). Every colour effect is a lookup in a 256 × 256 table of pens.
//
// XELK_CLUT8_EFFECT_FACES lists the members named after their effect bits (Clr when there is no
// colour source bit): XELK_CLUT8<name>Face for each X(name). Their texture and bump maps must be
// 256 × 256; a member whose map or table is missing draws nothing.
#pragma once

#include "xelk/c_declarations.h"
#include "xelk/mesh.h"

XELK_BEGIN_C_DECLS

#define XELK_CLUT8_EFFECT_FACES(X)                                                            \
  X(Clr) X(Trn) X(TrnTxt) X(Env) X(TrnEnv) X(TxtEnv) X(TrnTxtEnv) X(EnvBmp) X(TrnEnvBmp)      \
  X(TxtEnvBmp) X(TrnTxtEnvBmp) X(ClrGur) X(TrnGur) X(TxtGur) X(TrnTxtGur) X(EnvGur)           \
  X(TrnEnvGur) X(ClrFog) X(TrnFog) X(TxtFog) X(TrnTxtFog) X(EnvFog) X(TrnEnvFog) X(TxtEnvFog) \
  X(TrnTxtEnvFog) X(EnvBmpFog) X(TrnEnvBmpFog) X(TxtEnvBmpFog) X(TrnTxtEnvBmpFog)             \
  X(ClrGurFog) X(TrnGurFog) X(TxtGurFog) X(TrnTxtGurFog) X(EnvGurFog) X(TrnEnvGurFog)         \
  X(TxtPrs) X(TrnTxtPrs) X(TxtEnvPrs) X(TrnTxtEnvPrs) X(EnvBmpPrs) X(TrnEnvBmpPrs)            \
  X(TxtEnvBmpPrs) X(TrnTxtEnvBmpPrs) X(TxtPrsGur) X(TrnTxtPrsGur) X(TxtPrsFog)                \
  X(TrnTxtPrsFog) X(TxtEnvPrsFog) X(TrnTxtEnvPrsFog) X(EnvBmpPrsFog) X(TrnEnvBmpPrsFog)       \
  X(TxtEnvBmpPrsFog) X(TrnTxtEnvBmpPrsFog) X(TxtPrsGurFog) X(TrnTxtPrsGurFog)

#define XELK_DECLARE_CLUT8_FACE(name) void XELK_CLUT8##name##Face(Face* face);
XELK_CLUT8_EFFECT_FACES(XELK_DECLARE_CLUT8_FACE)
#undef XELK_DECLARE_CLUT8_FACE

// The plain textured member, for textures of any power-of-two size: exact sub-pixel edges and
// texture gradients. It checks each span against the buffer and, at the first one that is
// inverted or leaves it, prints a line to standard output and draws nothing more of the face.
// A map whose sides are not powers of two draws nothing.
void XELK_CLUT8TxtFace_exp(Face* face);

XELK_END_C_DECLS
