// Every CLUT8 member by name, with the render type bits its name spells, read here from the name
// on its own so that the tests do not lean on the engine's reading of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xelk/clut8_faces.h"
#include "xelk/face_raster.h"

struct Clut8MemberCase {
  std::string name;
  XELK_FaceFunc function;
  uint32_t effects;
};

inline uint32_t effectsSpelledBy(std::string_view name) {
  static constexpr std::string_view kParts[] = {"Trn", "Txt", "Env", "Bmp", "Prs", "Gur", "Fog"};
  uint32_t effects = 0;
  for (uint32_t bit = 0; bit < 7; ++bit) {
    if (name.find(kParts[bit]) != std::string_view::npos) effects |= 1u << bit;
  }
  return effects;
}

inline std::vector<Clut8MemberCase> clut8Members() {
  std::vector<Clut8MemberCase> members;
#define XELK_TEST_MEMBER(name) \
  members.push_back({"XELK_CLUT8" #name "Face", &XELK_CLUT8##name##Face, effectsSpelledBy(#name)});
  XELK_CLUT8_EFFECT_FACES(XELK_TEST_MEMBER)
#undef XELK_TEST_MEMBER
  return members;
}
