// A whole CLUT8 face handed to the AVX-512 lanes: the members of one pen or one 256-entry row
// (flat, Gouraud on a flat colour, flat transparency) walk their rows in the lanes' source, so
// that the row is loaded into registers once per face and each span is a few masked vector
// operations with no call per row. Their scalar loops stay the reference.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/clut8/clut8_member_names.h"
#include "raster/clut8/clut8_stages.h"
#include "raster/core/integer_edges.h"
#include "raster/core/interpolants.h"
#include "raster/core/vertex_sort.h"
#include "xelk/face_raster.h"

// What the rows of a face are painted from: the integer walk's edges and the long edge's side,
// the buffer, and with Gouraud the intensity (16.16) where the top row meets the long edge, its
// step from row to row down the long edge, and its step from pixel to pixel signed for the
// direction spans are painted in (from the long edge).
struct Clut8FaceRows {
  const IntegerEdges* edges;
  bool longIsLeft;
  uint8_t* buffer;
  ptrdiff_t stride;
  int32_t light;
  int32_t lightRowStep;
  int32_t lightPixelStep;
};

// The members painted whole in lanes.
#define XELK_CLUT8_VECTOR_FACES(X) X(Clr) X(ClrGur) X(Trn)

#define XELK_CLUT8_VECTOR_FACE_EFFECTS(name) clut8EffectsOfName(#name),
inline constexpr uint32_t kClut8VectorFaceEffects[] = {
    XELK_CLUT8_VECTOR_FACES(XELK_CLUT8_VECTOR_FACE_EFFECTS)};
#undef XELK_CLUT8_VECTOR_FACE_EFFECTS

template <class M>
constexpr bool hasClut8VectorFace() {
  for (const uint32_t effects : kClut8VectorFaceEffects) {
    if (effects == M::kEffects) return true;
  }
  return false;
}

// paint paints the face's rows of the thread's band as paintIntegerFace and the member's scalar
// loops paint them. draw, for the members without Gouraud, also sets the face up from its corners
// sorted by screen y, as the scalar set-up does, so that the edges reach the rows in registers.
// Defined in clut8_vector_stages.h.
template <class L, class M>
struct Clut8VectorFace {
  static void paint(const Clut8Tables& t, const Clut8FaceRows& rows);
  static void draw(const Clut8Tables& t, const SortedCorners& corners) requires(!M::kGur);
};

// The textured Gouraud member (Txt | Gur, affine) in AVX-512 lanes: faces whose texture row
// reaches few map rows in a block of lanes look their texels up in registers and their shades by
// scalar loads of indices made in lanes.
template <class M>
constexpr bool hasClut8TexturedVectorFace() {
  return M::kEffects == (XELK_RTTxt | XELK_RTGur);
}

// The narrowest face (its corners' x extent, whole pixels) the lanes paint.
constexpr int32_t kClut8TexturedLanesWidth = 16;

// The most map rows a block of 16 lanes may reach for the lanes to look its texels up in
// registers (MapRowLanes), and whether the texture row's 16.16 step from pixel to pixel keeps
// every block within them: 16 values a step apart have integer parts at most 15 × |step| / 2^16
// + 2 apart.
constexpr int64_t kMapRowsPerBlock = 4;
inline bool fewMapRowsPerBlock(int32_t rowStep) {
  const int64_t reach = (rowStep < 0 ? -int64_t{rowStep} : int64_t{rowStep}) * 15;
  return (reach >> 16) + 2 <= kMapRowsPerBlock;
}

// What such a face's rows are painted from: the integer walk's edges and the long edge's side,
// the buffer, and the texture row, column and intensity (16.16) where the top row meets the long
// edge, their steps from row to row down it and from pixel to pixel, signed for the direction
// spans are painted in (from the long edge).
template <class M>
struct Clut8TexturedRows {
  const IntegerEdges* edges;
  bool longIsLeft;
  uint8_t* buffer;
  ptrdiff_t stride;
  InterpolantValues<M> row;
  InterpolantValues<M> rowStep;
  InterpolantValues<M> pixelStep;
};

// Paints the face's rows of the thread's band as paintIntegerFace and the member's scalar loops
// paint them. Defined in clut8_textured_vector_face.h.
template <class L, class M>
struct Clut8TexturedVectorFace {
  static void paint(const Clut8Tables& t, const Clut8TexturedRows<M>& rows);
};
