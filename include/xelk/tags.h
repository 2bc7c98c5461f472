// Tag lists: arrays of (tag, data) pairs that carry optional arguments to the engine's
// operations and to the kernel's task creation.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

typedef struct TagItem TagItem;
struct TagItem {
  uint32_t ti_Tag;
  uintptr_t ti_Data;
};

enum XELK_ENUM_TYPE(uint32_t) {
  TAG_DONE = 0,  // ends a list
  TAG_MORE = 2,  // continues the search in the list at ti_Data
};

// First pair with `tag` before the end of the list (following TAG_MORE), or null.
const TagItem* FindTagItem(uint32_t tag, const TagItem* list);

// Data of the first pair with `tag`, or `defaultValue` when there is none.
uintptr_t GetTagData(uint32_t tag, uintptr_t defaultValue, const TagItem* list);

XELK_END_C_DECLS
