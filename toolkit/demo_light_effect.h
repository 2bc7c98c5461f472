// The demo's lens flare: a light-effect file the engine writes from records put together here,
// which the demo scene loads for one of its lights, and the pictures its elements name.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/scene_file.h"
#include "xelk/module_host.h"

namespace xelk::tools {

// The file's name beside the demo's scene file.
inline constexpr const char* kDemoLightEffectFile = "flare.xelk";
// The name the effect goes by in the file and in scenes.
inline constexpr const char* kDemoLightEffectName = "flare";

// The light-effect file; throws CommandError when the engine cannot make or save it.
std::vector<uint8_t> demoLightEffectImage(ModuleHost& engine);

// The pictures its elements name, as ILBM pictures.
std::vector<MapPicture> demoLightEffectMaps();

// Colours the flare adds to a frame, for fitting the palette.
std::vector<uint32_t> demoFlareColours();

}  // namespace xelk::tools
