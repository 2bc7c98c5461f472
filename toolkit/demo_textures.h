// The demo scene's procedural pictures, 256 × 256 each, row after row: colour pictures as
// 0x00RRGGBB, level pictures as bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace xelk::tools {

inline constexpr uint32_t kDemoTextureSide = 256;

// Red bricks in grey mortar, each brick a little different.
std::vector<uint32_t> brickTexture();

// Square floor tiles in two warm tones with dark joints.
std::vector<uint32_t> tileTexture();

// What a shiny surface reflects: a blue sky over a bright horizon and dark ground.
std::vector<uint32_t> skyReflection();

// Shine levels: a soft highlight in the middle, a low glow elsewhere.
std::vector<uint8_t> highlightLevels();

// Heights of round bumps in rows, for a bump plane.
std::vector<uint8_t> bumpHeights();

}  // namespace xelk::tools
