// The face rasterizers of the 15-bit colour model, each drawing one face into XELK_Chunky16
// (see xelk/face_raster.h for what they read). Every pixel holds its own red, green and blue:
// shading, transparency and fog are 5-bit arithmetic per pixel, textures may be filtered and
// mip-mapped. All members take exact sub-pixel edges and attribute gradients from the plane
// through the three corners.
//
// XELK_RGB15_MEMBER_FACES lists the members: XELK_RGB15<name>Face<variant> for each
// X(name, variant). The variant names the sampling: _1TPP nearest, _4TPP bilinear, _M1TPP and
// _M4TPP the same from a mip level; for transparent members _1TPP is a per-pixel weight from
// TrnMap's alpha plane and _const the constant weight of Color's top byte.
//
// XELK_RGB15_SELECTOR_FACES lists the table entries that choose a variant per face:
// XELK_RGB15<name>Face for each X(name). The transparent ones take _1TPP when the owner has a
// TrnMap, else _const; the textured ones take by TxtFilter 3 _M4TPP, 2 _M1TPP, 1 _4TPP, else
// _1TPP; XELK_RGB15EnvFace takes by EnvFilter 1 _4TPP, else _1TPP.
//
// What the members do with maps they cannot sample: a texture, environment or transparency map
// whose sides are not powers of two (with valid shifts and masks), whose texels are not 16-bit,
// or a transparency map without its alpha plane, draws nothing. A mip member given a map without
// MipTable samples level 0; levels are never taken beyond the map's sides. The bilinear filter
// reads the texel after a row's last from memory, except after the map's (or the level's) very
// last texel, where it takes row 0's first texel, the value the extra row of a loaded picture
// holds: so a raw map, which has no extra row, is never read past its end.
// PrsShift is taken as at most 16.
#pragma once

#include "xelk/c_declarations.h"
#include "xelk/mesh.h"

XELK_BEGIN_C_DECLS

#define XELK_RGB15_MEMBER_FACES(X)                                                           \
  X(Clr, ) X(Trn, _const) X(Trn, _1TPP) X(Txt, _1TPP) X(Txt, _4TPP) X(Txt, _M1TPP)            \
  X(Txt, _M4TPP) X(TrnTxt, _const) X(TrnTxt, _1TPP) X(ClrGur, ) X(TxtGur, ) X(TxtPrs, _1TPP)  \
  X(TxtPrs, _4TPP) X(TxtPrs, _M1TPP) X(TxtPrs, _M4TPP) X(TrnTxtPrs, _const)                  \
  X(TrnTxtPrs, _1TPP) X(Env, _1TPP) X(Env, _4TPP) X(TrnEnv, _const) X(TrnEnv, _1TPP)         \
  X(TxtPrsGur, ) X(ClrFog, ) X(TxtFog, _1TPP) X(TxtFog, _4TPP) X(TxtFog, _M1TPP)             \
  X(TxtFog, _M4TPP) X(TxtPrsFog, _1TPP) X(TxtPrsFog, _4TPP) X(TxtPrsFog, _M1TPP)             \
  X(TxtPrsFog, _M4TPP)

#define XELK_RGB15_SELECTOR_FACES(X) \
  X(Trn) X(TrnTxt) X(TrnEnv) X(TrnTxtPrs) X(Txt) X(TxtPrs) X(TxtFog) X(TxtPrsFog) X(Env)

#define XELK_DECLARE_RGB15_MEMBER(name, variant) void XELK_RGB15##name##Face##variant(Face* face);
XELK_RGB15_MEMBER_FACES(XELK_DECLARE_RGB15_MEMBER)
#undef XELK_DECLARE_RGB15_MEMBER

#define XELK_DECLARE_RGB15_SELECTOR(name) void XELK_RGB15##name##Face(Face* face);
XELK_RGB15_SELECTOR_FACES(XELK_DECLARE_RGB15_SELECTOR)
#undef XELK_DECLARE_RGB15_SELECTOR

XELK_END_C_DECLS
