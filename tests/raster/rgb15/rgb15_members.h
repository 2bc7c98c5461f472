// Every RGB15 member and selector by name, with the render type bits its name spells and its
// variant suffix, read here from the names on their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/raster/effects_spelled.h"
#include "xelk/face_raster.h"
#include "xelk/rgb15_faces.h"

struct Rgb15MemberCase {
  std::string name;  // without the variant suffix, e.g. "TrnTxtPrs"
  std::string variant;
  XELK_FaceFunc function;
  uint32_t effects;

  std::string fullName() const { return "XELK_RGB15" + name + "Face" + variant; }
};

inline std::vector<Rgb15MemberCase> rgb15Members() {
  std::vector<Rgb15MemberCase> members;
#define XELK_TEST_MEMBER(name, variant)                                            \
  members.push_back({#name, #variant, &XELK_RGB15##name##Face##variant, \
                     effectsSpelledBy(#name)});
  XELK_RGB15_MEMBER_FACES(XELK_TEST_MEMBER)
#undef XELK_TEST_MEMBER
  return members;
}

inline std::vector<Rgb15MemberCase> rgb15Selectors() {
  std::vector<Rgb15MemberCase> selectors;
#define XELK_TEST_SELECTOR(name) \
  selectors.push_back({#name, "", &XELK_RGB15##name##Face, effectsSpelledBy(#name)});
  XELK_RGB15_SELECTOR_FACES(XELK_TEST_SELECTOR)
#undef XELK_TEST_SELECTOR
  return selectors;
}
