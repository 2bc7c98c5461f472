// Tag list look-ups.
#include "xelk/tags.h"

extern "C" {

const TagItem* FindTagItem(uint32_t tag, const TagItem* list) {
  while (list != nullptr) {
    if (list->ti_Tag == TAG_DONE) return nullptr;
    if (list->ti_Tag == TAG_MORE) {
      // The search moves to the chained array for good: entries after this one are not read, and a
      // null address ends the loop.
      list = reinterpret_cast<const TagItem*>(list->ti_Data);
      continue;
    }
    if (list->ti_Tag == tag) return list;
    ++list;
  }
  return nullptr;
}

uintptr_t GetTagData(uint32_t tag, uintptr_t defaultValue, const TagItem* list) {
  const TagItem* item = FindTagItem(tag, list);
  // A tag present with data 0 gives 0, not the default.
  return item ? item->ti_Data : defaultValue;
}

}  // extern "C"
