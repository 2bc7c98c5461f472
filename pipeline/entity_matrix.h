// World matrices of an entity list for one frame.
#pragma once

struct Entity;

// Computes the world matrix of the entity and of each entity after it in the list whose
// EFMatrixDone flag is clear; parents are done before their children wherever they stand.
// A parent chain that loops is cut: the entity that would close the loop is taken as having
// no parent for this frame.
void XELK_CalcEntityTransMatrix(Entity* entity);
