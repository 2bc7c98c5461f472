// XELK_RenderFace: face set-up before the rasterizer dispatch.
#include "pipeline/render_face.h"

#include <cstdint>

#include "pipeline/clip_code.h"
#include "pipeline/clip_face.h"
#include "pipeline/publish_render_state.h"
#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/face_raster.h"
#include "xelk/render.h"

namespace {

bool usesTextureCoordinates(const ObjectEntity& owner) {
  const uint32_t flags = owner.SurfaceFlags;
  return (flags & (SFTxt | SFBmp)) || ((flags & SFTrn) && owner.TrnMap);
}

// Fog with a near distance of its own: the face is drawn in two clipped pieces, the part at or
// beyond that distance first, then the part nearer than it, each from copies of the corners
// with the codes of its piece. Returns false when the face does not straddle the distance.
bool drawSplitAtFogDistance(const Face& face, const DepthRange& working) {
  const float split = XELK_NearPlaneDistance2;
  bool front[3];
  int inFront = 0;
  for (int i = 0; i < 3; ++i) {
    front[i] = face.Vert[i]->CamPos[2] < split;
    inFront += front[i];
  }
  if (inFront == 0 || inFront == 3) return false;

  Vertex pieces[3] = {setUpFieldsOf(*face.Vert[0]), setUpFieldsOf(*face.Vert[1]),
                      setUpFieldsOf(*face.Vert[2])};
  const Vertex* const corners[3] = {&pieces[0], &pieces[1], &pieces[2]};
  // The depth bits are set rather than summed: a corner already nearer than the near distance
  // keeps its near bit instead of carrying into the far bit.
  for (int i = 0; i < 3; ++i) {
    if (front[i]) pieces[i].ClipCode |= kClipNear;
  }
  clipFaceWithin(face, corners,
                 {split, XELK_NearPerspectiveParam2, working.farDistance, working.farPerspective});
  for (int i = 0; i < 3; ++i) {
    pieces[i].ClipCode = front[i] ? face.Vert[i]->ClipCode : face.Vert[i]->ClipCode | kClipFar;
  }
  clipFaceWithin(
      face, corners,
      {XELK_NearPlaneDistance1, XELK_NearPerspectiveParam1, split, XELK_NearPerspectiveParam2});
  return true;
}

// The set-up of a face whose corners carry its texture coordinates: split at the fog distance,
// clipped, or handed to the dispatch whole. Returns true when it was split.
bool setUpCorners(Face& face, const DepthRange& working) {
  // Only a fog distance between the near and far distances cuts the visible part of a face: one
  // at or before the near distance (fog from the eye) or at or beyond the far one lies outside
  // what the clipper keeps, and splitting there would draw pieces nearer than the near distance.
  const float fogNear = XELK_NearPlaneDistance2;
  const bool fogSplit = (XELK_RenderTypeMask & XELK_RTFog) && fogNear > XELK_NearPlaneDistance1 &&
                        fogNear < XELK_FarPlaneDistance1;
  if (fogSplit && drawSplitAtFogDistance(face, working)) return true;
  if (static_cast<uint32_t>(face.FaceFlags) & kFaceNeedsClipping) {
    clipFaceWithin(face, face.Vert, working);
  } else {
    XELK_RenderFace2(&face);
  }
  return false;
}

}  // namespace

void XELK_RenderFace(Face* face) {
  // A buffer of another model's pixels is never drawn into: its rows are not the ones the
  // rasterizers would address.
  if (!chunkyFitsColorModel()) return;
  const auto& owner = *static_cast<const ObjectEntity*>(face->Owner);
  if (usesTextureCoordinates(owner)) {
    for (int i = 0; i < 3; ++i) {
      face->Vert[i]->TexRow = face->TexCoord[2 * i];
      face->Vert[i]->TexCol = face->TexCoord[2 * i + 1];
    }
  }
  if (setUpCorners(*face, workingDepthRange())) {
    // A split face leaves the working distances at the published ones.
    XELK_NearPlaneDistance = XELK_NearPlaneDistance1;
    XELK_NearPerspectiveParam = XELK_NearPerspectiveParam1;
    XELK_FarPlaneDistance = XELK_FarPlaneDistance1;
    XELK_FarPerspectiveParam = XELK_FarPerspectiveParam1;
  }
}

void setUpFaceApart(Face& face) {
  if (!chunkyFitsColorModel()) return;
  const auto& owner = *static_cast<const ObjectEntity*>(face.Owner);
  if (!usesTextureCoordinates(owner)) {
    setUpCorners(face, workingDepthRange());
    return;
  }
  Vertex corners[3];
  Face textured = face;
  for (int i = 0; i < 3; ++i) {
    corners[i] = setUpFieldsOf(*face.Vert[i]);
    corners[i].TexRow = face.TexCoord[2 * i];
    corners[i].TexCol = face.TexCoord[2 * i + 1];
    textured.Vert[i] = &corners[i];
  }
  setUpCorners(textured, workingDepthRange());
}
