// What the Item of a depth list or post buffer entry is, told by its Type.
#pragma once

#include <cstdint>

enum : uint32_t {
  kEntryFace = 1,        // a face of an object
  kEntryLight = 2,       // a light entity
  kEntryVolumeFace = 5,  // a face of a volume's current slice set
};

// Types only the post buffer holds, besides the lights it copies from the depth list.
enum : uint32_t {
  kEntryHidden = 0,        // a light-effect point found covered
  kEntryEffectVertex = 3,  // Item a face, Depth the number of the corner that shows
  kEntryGlowFace = 4,      // Item a face of a glowing object
};
