// What the Item of a depth list entry is, told by its Type.
#pragma once

#include <cstdint>

enum : uint32_t {
  kEntryFace = 1,        // a face of an object
  kEntryLight = 2,       // a light entity
  kEntryVolumeFace = 5,  // a face of a volume's current slice set
};
