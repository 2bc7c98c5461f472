// Every CLUT8 member by name, with the render type bits its name spells, read here from the name
// on its own so that the tests do not lean on the engine's reading of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/raster/effects_spelled.h"
#include "xelk/clut8_faces.h"
#include "xelk/face_raster.h"

struct Clut8MemberCase {
  std::string name;
  XELK_FaceFunc function;
  uint32_t effects;
};

inline std::vector<Clut8MemberCase> clut8Members() {
  std::vector<Clut8MemberCase> members;
#define XELK_TEST_MEMBER(name) \
  members.push_back({"XELK_CLUT8" #name "Face", &XELK_CLUT8##name##Face, effectsSpelledBy(#name)});
  XELK_CLUT8_EFFECT_FACES(XELK_TEST_MEMBER)
#undef XELK_TEST_MEMBER
  return members;
}
