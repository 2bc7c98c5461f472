/*
 * Decides, as faces and lights are drawn, which get an entry for the later passes. Two bits in
 * VertexFlags carry a corner's result from face to face, so a vertex shared by several is tested
 * once. The vertex transform must run first in a frame: it clears those bits and sets the clip
 * code and screen position read here.
 */
#include "pipeline/post_collection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pipeline/visibility_markers.h"
#include "xelk/entity.h"

namespace {

constexpr uint32_t kVertexShows = 0x1;   // passed this frame's test; its marker is written
constexpr uint32_t kVertexTested = 0x2;  // tested in this frame

constexpr double kPi = 3.14159265358979323846;

// The angle of the vertex's normal (length up to 127) to the camera's z axis, in radians.
double normalAngle(const Vertex& v, const ObjectEntity& owner) {
  const float(&r)[4][4] = owner.NormalMatrix;
  const float z = v.Normal[0] * r[0][2] + v.Normal[1] * r[1][2] + v.Normal[2] * r[2][2];
  // Rounding can push z / 127 just past 1, where acos gives NaN; a z of 63.5 gives 60 degrees.
  return std::acos(std::clamp(static_cast<double>(z) / 127.0, -1.0, 1.0));
}

void collectEffectCorners(Face& face, const ObjectEntity& owner, PostEntries& post) {
  // The angle is in 16.16 degrees: 45 × 65536 becomes pi / 4.
  const double limit = owner.LightEffectAngle * kPi / (180.0 * 65536.0);
  for (uint32_t corner = 0; corner < 3; ++corner) {
    Vertex& v = *face.Vert[corner];
    if (v.VertexFlags & kVertexTested) {
      if (v.VertexFlags & kVertexShows) remarkPoint(chunkyIndex(v.ScreenX, v.ScreenY));
      continue;
    }
    v.VertexFlags |= kVertexTested;
    // Room is checked before marking, so no point is marked without an entry to go with it.
    if (v.ClipCode != 0 || !(normalAngle(v, owner) <= limit) || post.full()) continue;
    v.VertexFlags |= kVertexShows;
    markPoint(chunkyIndex(v.ScreenX, v.ScreenY), v.SavedPixel);
    // The depth field carries the corner number, which later picks the vertex from face.Vert.
    post.append({kEntryEffectVertex, static_cast<float>(corner), &face});
  }
}

}  // namespace

bool collectsFace(const Face& face) {
  const auto& owner = *static_cast<const ObjectEntity*>(face.Owner);
  return ((owner.SurfaceFlags & SFLightEffect) && owner.LightEffect != nullptr) ||
         (owner.SurfaceFlags & SFGlow);
}

void collectFace(Face& face, PostEntries& post) {
  const auto& owner = *static_cast<const ObjectEntity*>(face.Owner);
  if ((owner.SurfaceFlags & SFLightEffect) && owner.LightEffect != nullptr) {
    collectEffectCorners(face, owner, post);
  }
  if (owner.SurfaceFlags & SFGlow) post.append({kEntryGlowFace, 0.0f, &face});
}

void collectLight(const DeepEntry& entry, PostEntries& post) {
  auto& light = *static_cast<LightEntity*>(entry.Item);
  if (light.LightEffect == nullptr || post.full()) return;
  markPoint(chunkyIndex(light.ScreenX, light.ScreenY), light.SavedPixel);
  post.append(entry);
}
