#include "pipeline/object_lights.h"

#include <vector>

#include "pipeline/render_threads.h"
#include "shading/env_light_maps.h"
#include "shading/gouraud_lights.h"
#include "xelk/lights.h"

void lightObjects(Scene& scene) {
  BandWorkers& workers = renderWorkers();
  if (workers.threads() == 1) {
    XELK_CreateEnvLightMaps(&scene);
    XELK_CalcGouraudLights(&scene);
    return;
  }
  std::vector<ObjectEntity*>& lit = litObjects();
  lit.clear();
  for (Entity* entity = scene.Entities; entity != nullptr; entity = entity->Next) {
    if (paintsSpots(*entity) || isLitObject(*entity)) lit.push_back(static_cast<ObjectEntity*>(entity));
  }
  auto light = [&](uint32_t i) {
    ObjectEntity& object = *lit[i];
    if (paintsSpots(object)) paintSpots(scene, object);
    if (isLitObject(object)) lightVertices(scene, object);
  };
  workers.run(static_cast<uint32_t>(lit.size()), light);
}
