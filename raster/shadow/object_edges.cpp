// XELK_CreateObjectEdges: the edges an object's faces share, found by a linear search over the
// edges made so far (quadratic in the face count; it runs once per object).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "xelk/entity.h"
#include "xelk/memory.h"
#include "xelk/mesh.h"
#include "xelk/shadow.h"

namespace {

// The edge from a to b or from b to a among the first `count`, with 1 in `reversed` for the
// latter; null when there is none.
Edge* findEdge(Edge* edges, size_t count, const Vertex* a, const Vertex* b, uint8_t& reversed) {
  for (size_t i = 0; i < count; ++i) {
    Edge& e = edges[i];
    if (e.Vert[0] == a && e.Vert[1] == b) {
      reversed = 0;
      return &e;
    }
    if (e.Vert[0] == b && e.Vert[1] == a) {
      reversed = 1;
      return &e;
    }
  }
  return nullptr;
}

// The edges moved into an array of their own number, the faces' references moved with them;
// the larger array stays when the smaller cannot be had.
Edge* shrink(Edge* edges, size_t count, Face* faces, uint32_t faceCount) {
  auto* fitted = static_cast<Edge*>(XELK_malloc(static_cast<uint32_t>(count * sizeof(Edge))));
  if (fitted == nullptr) return edges;
  std::memcpy(fitted, edges, count * sizeof(Edge));
  for (uint32_t f = 0; f < faceCount; ++f) {
    for (Edge*& e : faces[f].FaceEdges) e = fitted + (e - edges);
  }
  XELK_free(edges);
  return fitted;
}

}  // namespace

void XELK_CreateObjectEdges(Entity* entity) {
  auto& object = *static_cast<ObjectEntity*>(entity);
  if (object.FaceCount == 0 || object.Faces == nullptr) return;
  const size_t room = size_t{3} * object.FaceCount;
  auto* edges = static_cast<Edge*>(XELK_calloc(static_cast<uint32_t>(room), sizeof(Edge)));
  if (edges == nullptr) return;
  XELK_free(object.Edges);  // built anew: the faces are pointed at the new edges below
  size_t count = 0;
  for (uint32_t f = 0; f < object.FaceCount; ++f) {
    Face& face = object.Faces[f];
    for (int k = 0; k < 3; ++k) {
      Vertex* a = face.Vert[k];
      Vertex* b = face.Vert[(k + 1) % 3];
      uint8_t reversed = 0;
      Edge* edge = findEdge(edges, count, a, b, reversed);
      if (edge == nullptr) {
        edge = &edges[count++];
        edge->Vert[0] = a;
        edge->Vert[1] = b;
      }
      ++edge->UseCount;
      face.FaceEdges[k] = edge;
      face.EdgeReversed[k] = reversed;
    }
  }
  if (count < room) edges = shrink(edges, count, object.Faces, object.FaceCount);
  object.Edges = edges;
  object.EdgeCount = static_cast<uint32_t>(count);
}
