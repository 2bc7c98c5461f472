// A scene's depth list: the faces, lights and volume slices of a frame, sorted far to near,
// and the buffer of entries drawn after the main pass.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

typedef struct Scene Scene;

// Frees the old buffers and makes new ones sized for the scene's entities: DeepBuffer for
// DeepCapacity + 2 entries, PostBuffer for PostCapacity + 2. 1 when both were made, else 0.
uint32_t XELK_AllocDeepBuffer(Scene* scene);
// Frees both buffers and sets them null.
void XELK_FreeDeepBuffer(Scene* scene);
// Shell sort of the first DeepCount entries of DeepBuffer, largest depth first; entries of
// equal depth are never swapped with each other.
void XELK_SortDeepBuffer(Scene* scene);

XELK_END_C_DECLS
