// Boolean tags: only the low 16 bits of the data count.
#pragma once

#include <cstdint>

#include "xelk/tags.h"

inline bool booleanTag(uint32_t tag, const TagItem* tags) {
  return (GetTagData(tag, 0, tags) & 0xFFFF) != 0;
}
