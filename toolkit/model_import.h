// SPDX-License-Identifier: GPL-2.0-or-later
// A model read through assimp turned into a scene file: the node hierarchy as entities with
// parents and names, meshes as objects, materials as surface colour, transparency and flags,
// texture pictures as ILBM maps, node animation as linear motion keys, the first camera as the
// camera and point and directional lights as lights. A model without a camera or a light gets
// a camera that frames it and a light above it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/model_file.h"
#include "toolkit/scene_file.h"
#include "xelk/module_host.h"
#include "xelk/object_mapping.h"

namespace xelk::tools {

// The frames a second of an imported scene, as the player plays it by default.
inline constexpr uint32_t kImportFrameRate = 25;
// The background colour of an imported scene.
inline constexpr uint32_t kImportBackground = 0x303840;

struct ImportOptions {
  // The projection (XELK_MapPlanar, ...) of a textured mesh without texture coordinates, about
  // the axis (XELK_MapAxisX, ...) or, without one, the axis of the mesh's largest extent (for a
  // plane, its smallest: the plane looks along it). The map spans the mesh's bounds once.
  uint32_t projection = XELK_MapPlanar;
  std::optional<uint32_t> axis;
  float scale = 1.0f;       // every length times this
  bool center = false;      // the middle of the model's bounds moved to the origin
  bool everyFrame = false;  // a key at every frame instead of at the source's keys' frames
};

struct ImportedScene {
  std::vector<uint8_t> image;        // the scene file
  std::vector<MapPicture> maps;      // its maps, by the names it gives them
  std::vector<std::string> dropped;  // what the engine has no notion of, one line each
};

// `mapPrefix` starts the names of the maps ("duck" gives "duck-0.iff", ...). Throws
// CommandError naming a texture picture (or the model, for an embedded one) when it cannot be
// read, the engine's module when the engine fails.
ImportedScene importModel(ModuleHost& engine, const ModelFile& model, const std::string& mapPrefix,
                          const ImportOptions& options);

}  // namespace xelk::tools
