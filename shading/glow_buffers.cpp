// The glow distance buffers of a scene: one per glow colour and intensity in use, shared by
// every object of that pair and counted by its users.
#include "shading/glow_buffer_key.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/glow.h"
#include "xelk/lut.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }

// The kind is tested before the cast, because SurfaceFlags is read through ObjectEntity and other
// kinds of entity must not be read that way.
bool glowing(const Entity* entity) {
  return (entity->Kind == XELK_KindObject || entity->Kind == XELK_KindMorph) &&
         (static_cast<const ObjectEntity*>(entity)->SurfaceFlags & SFGlow) != 0;
}

// Both colour and intensity must match exactly. Buffers that rekeyGlowDistBuffer gave equal keys
// are not merged; the one nearer the head of the list is returned.
GlowDistBuffer* findShared(const Scene* scene, const ObjectEntity* object) {
  for (GlowDistBuffer* buffer = scene->GlowBuffers; buffer != nullptr; buffer = buffer->Next) {
    if (buffer->Color == object->Color && buffer->Intensity == object->Glow[1]) return buffer;
  }
  return nullptr;
}

LUT* allocTint(Scene* scene, const ObjectEntity* object) {
  const TagItem tags[] = {{XELKT_LUTType, LUTTint},
                          {XELKT_LUTLevel, 0},
                          {XELKT_LUTLevelEnd, 0x10000},
                          {XELKT_LUTColor, object->Color},
                          {XELKT_LUTPalette, word(scene->Palette)},
                          {XELKT_LUTScene, word(scene)},
                          {TAG_DONE, 0}};
  return XELK_AllocLUTA(tags);
}

// Buffers made outside CLUT8 have no tint table, hence the early return on null.
void releaseTint(Scene* scene, LUT* tint) {
  if (tint == nullptr) return;
  const TagItem tags[] = {{XELKT_LUTFreeScene, word(scene)}, {TAG_DONE, 0}};
  XELK_FreeLUTA(tint, tags);
}

void unlink(Scene* scene, GlowDistBuffer* buffer) {
  // Walking the links instead of the buffers lets the head of the list be removed like any other
  // member.
  for (GlowDistBuffer** link = &scene->GlowBuffers; *link != nullptr; link = &(*link)->Next) {
    if (*link == buffer) {
      *link = buffer->Next;
      return;
    }
  }
}

}  // namespace

uint32_t XELK_AllocGlowDistBuffer(Scene* scene, ObjectEntity* object, const uint32_t* size) {
  if (scene == nullptr || object == nullptr) return 0;
  // A shared buffer keeps the dimensions it has; size is used only for a new one.
  if (GlowDistBuffer* shared = findShared(scene, object)) {
    ++shared->UseCount;
    object->GlowBuffer = shared;
    return 1;
  }
  auto* buffer = static_cast<GlowDistBuffer*>(XELK_calloc(1, sizeof(GlowDistBuffer)));
  if (buffer == nullptr) return 0;
  if (XELK_GetRenderColorModel() == XELK_CLUT8) {
    buffer->TintLUT = allocTint(scene, object);
    if (buffer->TintLUT == nullptr) {
      XELK_free(buffer);
      return 0;
    }
  }
  // Without a size the zero-filled record keeps a null Dist and dimensions of 0, and
  // XELK_ResizeGlowDistBuffers can supply the distances later.
  if (size != nullptr) {
    buffer->Dist = static_cast<uint8_t*>(XELK_calloc(size[0], size[1]));
    if (buffer->Dist == nullptr) {
      releaseTint(scene, buffer->TintLUT);
      XELK_free(buffer);
      return 0;
    }
    buffer->Width = size[0];
    buffer->Height = size[1];
  }
  buffer->Color = object->Color;
  buffer->Intensity = object->Glow[1];
  buffer->UseCount = 1;
  // The buffer enters the list only when complete, so the failure paths above can free it without
  // unlinking.
  buffer->Next = scene->GlowBuffers;
  scene->GlowBuffers = buffer;
  object->GlowBuffer = buffer;
  return 1;
}

uint32_t rekeyGlowDistBuffer(Scene* scene, ObjectEntity* object) {
  GlowDistBuffer* buffer = object->GlowBuffer;
  if (buffer->TintLUT != nullptr && buffer->Color != object->Color) {
    // The new table is made while the old one is still in place. If that fails,
    // XELK_FreeGlowDistBuffer finds a whole buffer to release. A change of intensity alone needs
    // no new table, as the tint depends on the colour.
    LUT* tint = allocTint(scene, object);
    if (tint == nullptr) {
      XELK_FreeGlowDistBuffer(scene, object);
      return 0;
    }
    releaseTint(scene, buffer->TintLUT);
    buffer->TintLUT = tint;
  }
  buffer->Color = object->Color;
  buffer->Intensity = object->Glow[1];
  return 1;
}

void XELK_FreeGlowDistBuffer(Scene* scene, ObjectEntity* object) {
  if (object == nullptr || object->GlowBuffer == nullptr) return;
  GlowDistBuffer* buffer = object->GlowBuffer;
  object->GlowBuffer = nullptr;
  // Only the last user releases the buffer: a count of 3 drops to 2 and the other objects keep it.
  if (--buffer->UseCount != 0 || scene == nullptr) return;
  // Unlinking reads the buffer's Next, so it has to come before the block is freed.
  unlink(scene, buffer);
  XELK_free(buffer->Dist);
  releaseTint(scene, buffer->TintLUT);
  XELK_free(buffer);
}

uint32_t XELK_AllocGlowDistBuffers(Scene* scene, const uint32_t* size) {
  if (scene == nullptr) return 0;
  for (Entity* entity = scene->Entities; entity != nullptr; entity = entity->Next) {
    if (!glowing(entity)) continue;
    if (XELK_AllocGlowDistBuffer(scene, static_cast<ObjectEntity*>(entity), size) == 0) {
      // One failure undoes everything, including buffers that glowing objects held before this
      // call.
      XELK_FreeGlowDistBuffers(scene);
      return 0;
    }
  }
  return 1;
}

void XELK_FreeGlowDistBuffers(Scene* scene) {
  if (scene == nullptr) return;
  for (Entity* entity = scene->Entities; entity != nullptr; entity = entity->Next) {
    // Buffers go away through their users' counts, not by walking the buffer list. An object must
    // therefore still have SFGlow set when this runs.
    if (glowing(entity)) XELK_FreeGlowDistBuffer(scene, static_cast<ObjectEntity*>(entity));
  }
}

uint32_t XELK_ResizeGlowDistBuffers(Scene* scene, const uint32_t* size) {
  if (scene == nullptr || size == nullptr) return 0;
  // Going through the buffers rather than the objects resizes a shared one once. A resized buffer
  // starts zero-filled; one that already fits keeps its contents.
  for (GlowDistBuffer* buffer = scene->GlowBuffers; buffer != nullptr; buffer = buffer->Next) {
    if (buffer->Width == size[0] && buffer->Height == size[1]) continue;
    auto* dist = static_cast<uint8_t*>(XELK_calloc(size[0], size[1]));
    // Buffers done so far keep the new size and the rest the old one. Each still has dimensions
    // that match its block, and a repeated call skips the finished ones.
    if (dist == nullptr) return 0;
    XELK_free(buffer->Dist);
    buffer->Dist = dist;
    buffer->Width = size[0];
    buffer->Height = size[1];
  }
  return 1;
}
