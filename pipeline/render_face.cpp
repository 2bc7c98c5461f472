// XELK_RenderFace: face set-up before the rasterizer dispatch.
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
// beyond that distance first, then the part nearer than it; codes and working distances are
// put back afterwards. Returns false when the face does not straddle the distance.
bool drawSplitAtFogDistance(Face* face) {
  const float split = XELK_NearPlaneDistance2;
  Vertex* const* corners = face->Vert;
  bool front[3];
  int inFront = 0;
  for (int i = 0; i < 3; ++i) {
    front[i] = corners[i]->CamPos[2] < split;
    inFront += front[i];
  }
  if (inFront == 0 || inFront == 3) return false;

  // The depth bits are set rather than summed: a corner already nearer than the near distance
  // keeps its near bit instead of carrying into the far bit.
  const uint16_t saved[3] = {corners[0]->ClipCode, corners[1]->ClipCode, corners[2]->ClipCode};
  for (int i = 0; i < 3; ++i) {
    if (front[i]) corners[i]->ClipCode = saved[i] | kClipNear;
  }
  XELK_NearPlaneDistance = split;
  XELK_NearPerspectiveParam = XELK_NearPerspectiveParam2;
  XELK_RenderClipFace(face);

  for (int i = 0; i < 3; ++i) corners[i]->ClipCode = front[i] ? saved[i] : saved[i] | kClipFar;
  XELK_NearPlaneDistance = XELK_NearPlaneDistance1;
  XELK_NearPerspectiveParam = XELK_NearPerspectiveParam1;
  XELK_FarPlaneDistance = split;
  XELK_FarPerspectiveParam = XELK_NearPerspectiveParam2;
  XELK_RenderClipFace(face);

  for (int i = 0; i < 3; ++i) corners[i]->ClipCode = saved[i];
  XELK_FarPlaneDistance = XELK_FarPlaneDistance1;
  XELK_FarPerspectiveParam = XELK_FarPerspectiveParam1;
  return true;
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
  // Only a fog distance between the near and far distances cuts the visible part of a face: one
  // at or before the near distance (fog from the eye) or at or beyond the far one lies outside
  // what the clipper keeps, and splitting there would draw pieces nearer than the near distance.
  const float fogNear = XELK_NearPlaneDistance2;
  const bool fogSplit = (XELK_RenderTypeMask & XELK_RTFog) && fogNear > XELK_NearPlaneDistance1 &&
                        fogNear < XELK_FarPlaneDistance1;
  if (fogSplit && drawSplitAtFogDistance(face)) return;
  if (static_cast<uint32_t>(face->FaceFlags) & kFaceNeedsClipping) {
    XELK_RenderClipFace(face);
  } else {
    XELK_RenderFace2(face);
  }
}
