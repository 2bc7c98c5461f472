// The render type bits a CLUT8 member's name spells, and the check that the name is the one the
// dispatch grid gives those bits: member names are written once, in XELK_CLUT8_EFFECT_FACES, and
// everything else about a member follows from them at compile time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "raster/face_member.h"
#include "xelk/color_model.h"
#include "xelk/face_raster.h"

// "TrnTxtGur" -> Trn | Txt | Gur. Names are three-letter parts; "Clr" adds no bit. An unknown
// part is not a constant expression, so a misspelt member fails to compile.
consteval uint32_t clut8EffectsOfName(std::string_view name) {
  constexpr std::array<std::pair<std::string_view, uint32_t>, 8> parts{{
      {"Clr", 0},
      {"Trn", XELK_RTTrn},
      {"Txt", XELK_RTTxt},
      {"Env", XELK_RTEnv},
      {"Bmp", XELK_RTBmp},
      {"Prs", XELK_RTPrs},
      {"Gur", XELK_RTGur},
      {"Fog", XELK_RTFog},
  }};
  uint32_t bits = 0;
  for (size_t at = 0; at < name.size(); at += 3) {
    const std::string_view part = name.substr(at, 3);
    bool known = false;
    for (const auto& [text, bit] : parts) {
      if (text == part) {
        bits |= bit;
        known = true;
      }
    }
    if (!known) throw "unknown part in a CLUT8 member name";
  }
  return bits;
}

// True when some cell of the CLUT8 table holds the member of these bits and the grid's name for
// it is `name`.
consteval bool clut8NameMatchesGrid(uint32_t effects, std::string_view name) {
  const FaceMember member{XELK_CLUT8, FaceKind::Effects, effects};
  bool inGrid = false;
  for (uint32_t index = 0; index < XELK_RenderTypeCount; ++index) {
    inGrid = inGrid || faceCell(XELK_CLUT8, index) == member;
  }
  return inGrid && faceMemberName(member).view() == name;
}
