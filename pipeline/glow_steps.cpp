/*
 * Readies the distance buffers that glowing objects share, frame by frame. startGlowFrame drops
 * the cleared flag from each buffer in the scene's list, and the first prepareGlowObject to reach
 * a buffer sets it again and returns that buffer. The flag goes up before any distance is zeroed,
 * so the caller owes clearGlowDistances over the returned buffer's rows.
 */
#include "pipeline/glow_steps.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numeric/fixed_point.h"
#include "scene/render_state.h"
#include "shading/glow_buffer_key.h"
#include "xelk/entity.h"
#include "xelk/glow.h"
#include "xelk/scene.h"
#include "xelk/xview.h"

namespace {

// The size the glow calls take: width and height.
struct ViewSize {
  uint32_t words[2];
  explicit ViewSize(const XView& view) : words{view.Width, view.Height} {}
};

// The side of the object's halo: the size factor at the camera distance, scaled by depth, made
// odd and kept within 1 .. 255.
uint32_t haloSize(const ObjectEntity& object) {
  const float depth = object.Matrix[3][2];
  const int32_t size = truncToInt32(XELK_CameraDist / depth * object.Glow[0] * 256.0f);
  // Tested before the odd bit is set: 40 becomes 41, 255 stays, and a negative depth with positive
  // factors ends as 1.
  if (size >= 256) return 255;
  if (size < 1) return 1;
  return static_cast<uint32_t>(size) | 1u;
}

void keyBuffer(Scene& scene, ObjectEntity& object) {
  GlowDistBuffer* buffer = object.GlowBuffer;
  if (buffer == nullptr || (buffer->Color == object.Color && buffer->Intensity == object.Glow[1])) {
    return;
  }
  // A sole user can change the key in place; with other users that would change their colour and
  // intensity too.
  if (buffer->UseCount == 1) {
    rekeyGlowDistBuffer(&scene, &object);
  } else {
    XELK_FreeGlowDistBuffer(&scene, &object);
  }
}

}  // namespace

void startGlowFrame(Scene& scene, XView& view) {
  XELK_ResizeGlowDistBuffers(&scene, ViewSize(view).words);
  for (GlowDistBuffer* b = scene.GlowBuffers; b != nullptr; b = b->Next) {
    b->Flags &= ~uint32_t{GlowBufferCleared};
  }
}

bool glowObjectPrepared(const ObjectEntity& object) {
  const GlowDistBuffer* buffer = object.GlowBuffer;
  return (object.SurfaceFlags & SFGlowMaskScaled) && buffer != nullptr &&
         buffer->Color == object.Color && buffer->Intensity == object.Glow[1] &&
         (buffer->Flags & GlowBufferCleared);
}

GlowDistBuffer* prepareGlowObject(Scene& scene, ObjectEntity& object, XView& view) {
  if (!(object.SurfaceFlags & SFGlowMaskScaled)) XELK_ScaleGlowDistMask(&object, haloSize(object));
  keyBuffer(scene, object);
  if (object.GlowBuffer == nullptr) XELK_AllocGlowDistBuffer(&scene, &object, ViewSize(view).words);
  GlowDistBuffer* buffer = object.GlowBuffer;
  // Null also when another object sharing the buffer came first this frame, so its distances
  // aren't wiped twice.
  if (buffer == nullptr || (buffer->Flags & GlowBufferCleared)) return nullptr;
  // An inverted rectangle, so the first widening by min and max sets all four sides.
  buffer->MinX = buffer->MinY = 32767;
  buffer->MaxX = buffer->MaxY = -32768;
  buffer->Flags |= GlowBufferCleared;
  return buffer;
}

void clearGlowDistances(GlowDistBuffer& buffer, int32_t first, int32_t end) {
  const auto height = static_cast<int32_t>(std::min<uint32_t>(buffer.Height, INT32_MAX));
  // A reversed range becomes empty, keeping the byte count below from going negative.
  first = std::clamp(first, 0, height), end = std::clamp(end, first, height);
  if (buffer.Dist == nullptr || first == end) return;
  const size_t width = buffer.Width;
  std::memset(buffer.Dist + first * width, 0, (end - first) * width);
}
