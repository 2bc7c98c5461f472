// What the scene loader does once every chunk is read: names linked to records, normals, morph
// shapes and, with a palette, the colour tables rendering needs.
#pragma once

#include "files/scene_reader.h"

struct Palette;
struct Scene;

// False when a name is not found, a shown form has no data, or a table cannot be made; `fault`
// then says which (with the chunk that held the name).
bool linkScene(Scene* scene, PendingNames& names, Palette* palette, SceneFileFault& fault);
