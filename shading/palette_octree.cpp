// The best-pen octree: one level per gun bit, leaves at depth 8 holding pens. After completion
// every empty slot points at a sibling subtree, so a walk always takes eight steps to a leaf and
// the fill order, not a distance, decides the answer.
#include "shading/color_table.h"
#include "xelk/memory.h"
#include "xelk/palette_search.h"

// Siblings differing in one colour bit first, then two, then the opposite corner.
const uint8_t OctreeFillOrder[8][8] = {
    {0, 1, 2, 4, 3, 5, 6, 7}, {1, 0, 3, 5, 2, 4, 7, 6}, {2, 0, 3, 6, 1, 4, 7, 5},
    {3, 1, 2, 7, 0, 5, 6, 4}, {4, 0, 5, 6, 1, 2, 7, 3}, {5, 1, 4, 7, 0, 3, 6, 2},
    {6, 2, 4, 7, 0, 3, 5, 1}, {7, 3, 5, 6, 1, 2, 4, 0},
};

namespace {

uint32_t childIndex(int32_t r, int32_t g, int32_t b, int bit) {
  return static_cast<uint32_t>(((r >> bit) & 1) << 2 | ((g >> bit) & 1) << 1 | ((b >> bit) & 1));
}

OctreeNode* newNode() { return static_cast<OctreeNode*>(XELK_calloc(1, sizeof(OctreeNode))); }

// Walks the pen's colour down from the root, making the missing nodes. False when one cannot be
// allocated.
bool insertPen(OctreeNode* root, uint32_t pen, int32_t r, int32_t g, int32_t b) {
  OctreeNode* node = root;
  for (int bit = 7; bit >= 0; --bit) {
    const uint32_t i = childIndex(r, g, b, bit);
    if (node->Child[i] == nullptr) {
      node->Child[i] = newNode();
      if (node->Child[i] == nullptr) return false;
      node->NodeFlags = static_cast<uint16_t>(node->NodeFlags | 1u << i);
    }
    node = node->Child[i];
  }
  // A later pen of the same colour replaces an earlier one.
  node->Pen = static_cast<uint16_t>(pen);
  node->NodeFlags |= OctreeLeaf;
  return true;
}

}  // namespace

OctreeNode* XELK_CreateOctree(const uint32_t* colorTable) {
  const uint32_t pens = fittingPenCount(colorTableCount(colorTable));
  if (pens == 0) return nullptr;  // a tree without leaves could not be walked
  OctreeNode* root = newNode();
  if (root == nullptr) return nullptr;
  for (uint32_t pen = 0; pen < pens; ++pen) {
    const uint32_t* rgb = colorTable + 1 + 3 * pen;
    if (!insertPen(root, pen, gunOf(rgb[0]), gunOf(rgb[1]), gunOf(rgb[2]))) {
      XELK_FreeOctree(root);
      return nullptr;
    }
  }
  CompleteChildrens(root);
  return root;
}

void CompleteChildrens(OctreeNode* node) {
  if (node->NodeFlags & OctreeLeaf) return;
  for (uint32_t i = 0; i < 8; ++i) {
    if (node->Child[i] != nullptr) {
      // Slots are filled in order, so a slot set before its turn is a child of this node.
      CompleteChildrens(node->Child[i]);
      continue;
    }
    for (uint32_t k = 1; k < 8 && node->Child[i] == nullptr; ++k) {
      node->Child[i] = node->Child[OctreeFillOrder[i][k]];
    }
  }
}

void XELK_FreeOctree(OctreeNode* node) {
  if (node == nullptr) return;
  if (!(node->NodeFlags & OctreeLeaf)) {
    for (uint32_t i = 0; i < 8; ++i) {
      if (node->NodeFlags & (1u << i)) XELK_FreeOctree(node->Child[i]);
    }
  }
  XELK_free(node);
}

uint32_t XELK_FFBPOctree(const OctreeNode* root, int32_t r, int32_t g, int32_t b) {
  const OctreeNode* node = root;
  for (int bit = 7; bit >= 0; --bit) node = node->Child[childIndex(r, g, b, bit)];
  return node->Pen & 0xFF;
}
