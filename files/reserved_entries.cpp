// Two entries of the function table kept only for its numbering.
#include "xelk/scene_file.h"

const TagItem* XELK_LoadObjectA(const TagItem* tags) { return tags; }
const TagItem* XELK_SaveObjectA(const TagItem* tags) { return tags; }
