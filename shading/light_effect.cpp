// Light effects and their elements: allocation, release and ordering.
#include "xelk/light_effect.h"

#include "platform/boolean_tag.h"
#include "scene/string_copy.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

namespace {

constexpr int32_t kOne = 0x10000;  // 1.0 in 16.16

// Copies the string named by the tag into an engine block. False only when a copy was asked
// for and could not be made.
bool copyName(uint32_t tag, const TagItem* tags, char** name) {
  const auto* source = reinterpret_cast<const char*>(GetTagData(tag, 0, tags));
  if (source == nullptr) return true;
  *name = copyString(source);
  return *name != nullptr;
}

// Appends a record to the end of a list linked through its first field.
template <typename Node>
void append(Node** head, Node* node) {
  while (*head != nullptr) head = &(*head)->Next;
  *head = node;
}

}  // namespace

LightEffect* XELK_AllocLightEffectA(const TagItem* tags) {
  auto* effect = static_cast<LightEffect*>(XELK_calloc(1, sizeof(LightEffect)));
  if (effect == nullptr) return nullptr;
  if (!copyName(XELKT_LEffectName, tags, &effect->Name)) {
    XELK_free(effect);
    return nullptr;
  }
  auto* scene = reinterpret_cast<Scene*>(GetTagData(XELKT_LEffectScene, 0, tags));
  if (scene != nullptr) append(&scene->LightEffects, effect);
  return effect;
}

void XELK_FreeLightEffectA(LightEffect* effect, const TagItem* tags) {
  const bool all = booleanTag(XELKT_LEffectFreeAll, tags);
  const TagItem allElements[] = {{XELKT_LEElementFreeAll, 1}, {TAG_DONE, 0}};
  while (effect != nullptr) {
    LightEffect* next = effect->Next;
    XELK_FreeLEffectElementA(effect->Elements, allElements);
    XELK_free(effect->Name);
    XELK_free(effect);
    effect = all ? next : nullptr;
  }
}

LEffectElement* XELK_AllocLEffectElementA(const TagItem* tags) {
  auto* element = static_cast<LEffectElement*>(XELK_calloc(1, sizeof(LEffectElement)));
  if (element == nullptr) return nullptr;
  if (!copyName(XELKT_LEElementName, tags, &element->Name)) {
    XELK_free(element);
    return nullptr;
  }
  element->Map = reinterpret_cast<Map*>(GetTagData(XELKT_LEElementMap, 0, tags));
  element->AxisPos = static_cast<int32_t>(GetTagData(XELKT_LEElementAxisPos, kOne, tags));
  element->Size = static_cast<int32_t>(GetTagData(XELKT_LEElementSize, kOne, tags));
  element->Level = static_cast<int32_t>(GetTagData(XELKT_LEElementLevel, kOne, tags));
  element->Mode = static_cast<uint32_t>(GetTagData(XELKT_LEElementMode, LEffectAdd, tags));
  auto* effect = reinterpret_cast<LightEffect*>(GetTagData(XELKT_LEElementEffect, 0, tags));
  if (effect != nullptr) append(&effect->Elements, element);
  return element;
}

void XELK_FreeLEffectElementA(LEffectElement* element, const TagItem* tags) {
  const bool all = booleanTag(XELKT_LEElementFreeAll, tags);
  while (element != nullptr) {
    LEffectElement* next = element->Next;
    XELK_free(element->Name);
    XELK_free(element);
    element = all ? next : nullptr;
  }
}

// Bubble sort by relinking: a smaller AxisPos before a larger one swaps the two nodes, and the
// walk goes on from the node that moved back; passes repeat until one swaps nothing.
void XELK_SortLEffectElements(LightEffect* effect) {
  if (effect == nullptr) return;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (LEffectElement** link = &effect->Elements; *link != nullptr && (*link)->Next != nullptr;
         link = &(*link)->Next) {
      LEffectElement* first = *link;
      LEffectElement* second = first->Next;
      if (first->AxisPos < second->AxisPos) {
        first->Next = second->Next;
        second->Next = first;
        *link = second;
        swapped = true;
      }
    }
  }
}
