// A volume face's slice offset into the transparency map. The face record has no field of its
// own for it: it rides in the first word of FaceEdges, which volume faces do not use, and the
// clipper copies that word into every fan record.
#pragma once

#include <cstdint>

#include "xelk/mesh.h"

inline void setVolumeOffset(Face& face, uint32_t offset) {
  face.FaceEdges[0] = reinterpret_cast<Edge*>(static_cast<uintptr_t>(offset));
}

inline uint32_t volumeOffsetOf(const Face& face) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(face.FaceEdges[0]));
}
