// The maps that file chunks name: one of the scene's maps of that name, a placeholder that
// carries only the name, or a map loaded under it (through the host's map hook when given).
#pragma once

#include <string>

#include "xelk/scene_file.h"

struct Map;
struct Scene;

enum class MapPlane { Plain, Bump, Alpha };

struct MapRequest {
  Scene* scene;  // may be null (a light-effect file loaded on its own)
  MapHookFunction hook;
  bool namesOnly;
};

// Null when the map cannot be made or loaded.
Map* mapByName(const MapRequest& request, const std::string& name, MapPlane plane);
