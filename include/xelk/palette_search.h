// The two search structures behind best-pen fitting, built from a host colour table: a hash of
// candidate pen lists searched exactly, and a colour octree walked without any arithmetic.
//
// Only the fitting pens take part: pens 0..n-1, n being the colour count but at most 253, so that
// pens 253..255 of a full palette are never chosen.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

// Entries 0..4095 are indexed by the top four bits of each gun, (r >> 4) << 8 | (g >> 4) << 4 |
// (b >> 4); the last entry is the list of all fitting pens, made only if some key needs it. A pen
// list is a byte array: the number of pens minus 1, then the pens in ascending order.
typedef struct HashTable HashTable;
struct HashTable {
#ifdef __cplusplus
  static constexpr uint32_t AllPens = 4096;
#endif
  uint8_t* Lists[4097];
};

typedef struct OctreeNode OctreeNode;
struct OctreeNode {
  uint16_t Pen;          // at a leaf; its low byte is read
  uint16_t NodeFlags;    // bit i: Child[i] belongs to this node; OctreeLeaf: a leaf
  OctreeNode* Child[8];  // index 4 × red bit + 2 × green bit + blue bit of the node's level
};

enum XELK_ENUM_TYPE(uint16_t) { OctreeLeaf = 0x100 };

// Row i: the order in which the siblings of an empty slot i are tried (entry 0 is i itself).
extern const uint8_t OctreeFillOrder[8][8];

// Null when an allocation fails or the table has no fitting pens.
HashTable* XELK_CreateHashTable(const uint32_t* colorTable);
void XELK_FreeHashTable(HashTable* table);

// Root of the completed octree; null when an allocation fails or the table has no fitting pens.
OctreeNode* XELK_CreateOctree(const uint32_t* colorTable);
// Points every empty child slot of the subtree at a sibling, in the fill order.
void CompleteChildrens(OctreeNode* node);
// Frees the node and the children it owns; sibling pointers are not followed.
void XELK_FreeOctree(OctreeNode* node);
// Eight steps from the root, bit 7 of each gun first; the leaf's pen.
uint32_t XELK_FFBPOctree(const OctreeNode* root, int32_t r, int32_t g, int32_t b);

XELK_END_C_DECLS
