// The render type bits a member's name spells, read here from the name on its own so that the
// tests do not lean on the engine's reading of it.
#pragma once

#include <cstdint>
#include <string_view>

inline uint32_t effectsSpelledBy(std::string_view name) {
  static constexpr std::string_view kParts[] = {"Trn", "Txt", "Env", "Bmp", "Prs", "Gur", "Fog"};
  uint32_t effects = 0;
  for (uint32_t bit = 0; bit < 7; ++bit) {
    if (name.find(kParts[bit]) != std::string_view::npos) effects |= 1u << bit;
  }
  return effects;
}
