// The threads XELK_RenderScene draws with: the module's band workers and the calling thread, and
// the screen faces the bands draw, the glow stamps of a frame, the scene transform's entries,
// the depth list sort's keys and the light jobs, kept from frame to frame so a frame reuses the
// storage of the last. Made when first used; the module's server releases them when it ends.
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/band_workers.h"
#include "pipeline/glow_stamps.h"
#include "pipeline/row_costs.h"
#include "pipeline/screen_faces.h"
#include "xelk/entity.h"
#include "xelk/scene.h"

BandWorkers& renderWorkers();
ScreenFaceList& bandedFaces();
KeptGlowStamps& glowStamps();

// What the rows of the view cost in the passes drawn in bands, by render phase; and the bands'
// cuts and times of the pass being drawn.
RowCosts& rowCosts(uint32_t phase);
std::vector<int32_t>& bandCuts();
std::vector<double>& bandTimes();

// What the scene transform keeps while it spreads the entities over the threads: the visible
// entities in order, each with the first of its entries and how many it added, the objects
// among them, and the entries.
struct SceneTransformScratch {
  struct Reached {
    Entity* entity;
    uint64_t first;
    uint32_t count;
  };
  std::vector<Reached> reached;
  std::vector<uint32_t> objects;
  std::vector<DeepEntry> entries;
};
SceneTransformScratch& sceneTransformScratch();

// What the depth list's sort keeps: the keys with the entries' places, sorted through a spare
// array, and the entries gathered in their sorted order.
struct DepthSortScratch {
  std::vector<uint64_t> keys;
  std::vector<uint64_t> spare;
  std::vector<DeepEntry> entries;
};
DepthSortScratch& depthSortScratch();

// The light work of a frame shared out over the threads: an object's shine map, or a run of its
// vertices.
struct LightJob {
  ObjectEntity* object;
  uint32_t first, end;  // the vertices lit
  bool shineMap;        // the shine map painted instead
};
std::vector<LightJob>& lightJobs();

// Stops the workers and frees the storage. Nothing of them is left to a destructor at exit,
// which could run while another thread unloads the module.
void releaseRenderThreads();
