// Every RGB15 member and selector against the slow reference on random faces inside a view: any
// stage that samples, weighs, lights, fogs or picks a level differently changes pixels, since
// every map, colour and background is random. A selector is checked once per value of its field,
// against the reference of the variant that value names.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/raster/rgb15/rgb15_members.h"
#include "tests/raster/rgb15/rgb15_reference.h"
#include "tests/support/face_comparison.h"
#include "tests/support/rgb15_frame.h"
#include "xelk/face_raster.h"

namespace {

constexpr int32_t kWidth = 61;
constexpr int32_t kHeight = 47;

// Three light bytes, 0x00RRGGBB.
int32_t rgb15Light(std::mt19937& random) { return static_cast<int32_t>(random() & 0xFFFFFF); }

// A row of the table: what is drawn, the owner's fields a selector reads, and the variant of
// the member the reference draws.
struct ReferenceCase {
  std::string label;
  XELK_FaceFunc function;
  uint32_t effects;
  bool trnMap;
  uint32_t txtFilter;
  uint32_t envFilter;
  std::string variant;
};

struct SelectorPick {
  const char* selector;
  bool trnMap;
  uint32_t txtFilter, envFilter;
  const char* variant;
};

// Each value of each selector's field, the variant it picks.
constexpr SelectorPick kPicks[] = {
    {"Trn", true, 0, 0, "_1TPP"},       {"Trn", false, 0, 0, "_const"},
    {"TrnTxt", true, 3, 1, "_1TPP"},    {"TrnTxt", false, 3, 1, "_const"},
    {"TrnEnv", true, 0, 1, "_1TPP"},    {"TrnEnv", false, 0, 1, "_const"},
    {"TrnTxtPrs", true, 1, 0, "_1TPP"}, {"TrnTxtPrs", false, 1, 0, "_const"},
    {"Txt", true, 0, 1, "_1TPP"},       {"Txt", true, 1, 0, "_4TPP"},
    {"Txt", true, 2, 0, "_M1TPP"},      {"Txt", true, 3, 0, "_M4TPP"},
    {"Txt", true, 9, 0, "_1TPP"},       {"TxtPrs", true, 0, 0, "_1TPP"},
    {"TxtPrs", true, 1, 0, "_4TPP"},    {"TxtPrs", true, 2, 0, "_M1TPP"},
    {"TxtPrs", true, 3, 0, "_M4TPP"},   {"TxtFog", true, 0, 0, "_1TPP"},
    {"TxtFog", true, 1, 0, "_4TPP"},    {"TxtFog", true, 2, 0, "_M1TPP"},
    {"TxtFog", true, 3, 0, "_M4TPP"},   {"TxtPrsFog", true, 5, 0, "_1TPP"},
    {"TxtPrsFog", true, 1, 0, "_4TPP"}, {"TxtPrsFog", true, 2, 0, "_M1TPP"},
    {"TxtPrsFog", true, 3, 0, "_M4TPP"}, {"Env", true, 3, 0, "_1TPP"},
    {"Env", true, 0, 1, "_4TPP"},       {"Env", true, 0, 7, "_1TPP"},
};

std::vector<ReferenceCase> referenceCases() {
  std::vector<ReferenceCase> cases;
  for (const Rgb15MemberCase& m : rgb15Members()) {
    cases.push_back({m.fullName(), m.function, m.effects, true, 0, 0, m.variant});
  }
  for (const Rgb15MemberCase& s : rgb15Selectors()) {
    int picks = 0;
    for (const SelectorPick& p : kPicks) {
      if (s.name != p.selector) continue;
      ++picks;
      cases.push_back({s.fullName() + " (TrnMap " + (p.trnMap ? "set" : "null") + ", TxtFilter " +
                           std::to_string(p.txtFilter) + ", EnvFilter " +
                           std::to_string(p.envFilter) + ")",
                       s.function, s.effects, p.trnMap, p.txtFilter, p.envFilter, p.variant});
    }
    EXPECT_GE(picks, 2) << s.fullName() << " has no rows in the table";
  }
  return cases;
}

// The random faces, and the same faces with their texture coordinates brought close together,
// so that the mip members draw from every level and not only the smallest ones.
std::vector<RandomFace> facesOfEveryScale() {
  std::vector<RandomFace> faces = randomFaces(7, 400, kWidth, kHeight, rgb15Light);
  const size_t random = faces.size();
  for (size_t i = 0; i < random; ++i) {
    RandomFace gentle = faces[i];
    const float scale = i % 3 == 0 ? 0.002f : i % 3 == 1 ? 0.02f : 0.1f;
    for (Corner& c : gentle.corners) {
      c.texRow *= scale;
      c.texCol *= scale;
    }
    faces.push_back(gentle);
  }
  return faces;
}

TEST(Rgb15Reference, EveryMemberAndSelectorDrawsAsTheReference) {
  Rgb15Frame frame(kWidth, kHeight);
  frame.randomize(20260107);
  const std::vector<RandomFace> faces = facesOfEveryScale();
  const std::vector<ReferenceCase> cases = referenceCases();
  EXPECT_EQ(cases.size(), 31u + std::size(kPicks));
  Map* const trnMap = &frame.trnMap();
  for (const ReferenceCase& r : cases) {
    ObjectEntity& owner = frame.owner();
    owner.TrnMap = r.trnMap ? trnMap : nullptr;
    owner.TxtFilter = r.txtFilter;
    owner.EnvFilter = r.envFilter;
    const Comparison c = compareFaces(
        frame, &owner, r.function,
        [&](const RandomFace& f) {
          owner.PrsShift = f.prsShift;
          owner.Color = f.colour;
        },
        [&](const Face& face) {
          rgb15ReferenceFace(r.effects, r.variant, face);
          return std::string();
        },
        faces);
    EXPECT_EQ(c.differences, 0) << r.label << ": first at " << c.first;
    EXPECT_GT(c.drawn, 30000) << r.label;
  }
}

}  // namespace
