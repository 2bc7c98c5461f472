// Volume slices per second: one slice is the two triangles of a quad of about 256 × 160 pixels
// on a 320 × 200 RGB15 view, drawn with each volume rasterizer and, for comparison, with the
// constant-weight transparent member XELK_RGB15TrnFace_const over the same quad. Then whole
// frames of a 32-slice volume seen from the front: transform, clear and render.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/volume/volume_offset.h"
#include "scene/render_state.h"
#include "tests/support/chunky_frame.h"
#include "xelk/color_model.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/face_raster.h"
#include "xelk/lut.h"
#include "xelk/memory.h"
#include "xelk/render.h"
#include "xelk/rgb15_faces.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"
#include "xelk/scene_transform.h"
#include "xelk/volume.h"
#include "xelk/xview.h"

namespace {

// Carries a float in an integer tag by its bit pattern. A plain conversion would turn 80.0f into
// the integer 80, whereas the bits are 0x42A00000.
uintptr_t floatTag(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A 16 × 16 × 16 volume with its transparency map, addressed for stack z.
VolumeEntity* makeVolume() {
  const TagItem kind[] = {{XELKT_EntityKind, XELK_KindVolume}, {TAG_DONE, 0}};
  auto* volume = static_cast<VolumeEntity*>(XELK_NewEntityA(kind));
  const TagItem attrs[] = {{XELKT_VolumeResX, 16},     {XELKT_VolumeResY, 16},
                           {XELKT_VolumeResZ, 16},     {XELKT_VolumeTransMap, 1},
                           {XELKT_VolumeColor, 0xA0C0C0C0}, {TAG_DONE, 0}};
  XELK_SetVolumeAttrsA(volume, attrs);
  // No scene transform runs in slices(), so the stack direction and the drawing colour are set by
  // hand here.
  useVolumeStack(*volume, XELK_VolumeStackZ);
  volume->Color = volume->VolumeColor;
  return volume;
}

// Calls one rasterizer directly on two prepared faces, without transform or depth list. The frame
// is not cleared between iterations, so each slice blends over the result of the ones before.
void slices(benchmark::State& state, XELK_FaceFunc draw) {
  XELK_SetRenderColorModel(XELK_RGB15);
  ChunkyFrame<uint16_t> frame(320, 200);
  VolumeEntity* volume = makeVolume();
  // The two triangles share the diagonal from (32, 20) to (288, 180) and together cover the quad.
  // The last two values of each corner run 0 .. 15, the index range of a 16 × 16 slice.
  const std::array<Corner, 3> first = {{{32, 20, 0, 0}, {288, 20, 0, 15}, {288, 180, 15, 15}}};
  const std::array<Corner, 3> second = {{{32, 20, 0, 0}, {288, 180, 15, 15}, {32, 180, 15, 0}}};
  TestFace a(volume, first), b(volume, second);
  // A slice has 16 × 16 = 256 entries, so 256 * 5 = 1,280 is where slice 5 begins. Both halves
  // need the same offset to show the same slice.
  setVolumeOffset(a.face, 256 * 5);
  setVolumeOffset(b.face, 256 * 5);
  for (auto _ : state) {
    draw(&a.face);
    draw(&b.face);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  // Columns 32 .. 288 and rows 20 .. 180 with both ends counted give 257 × 161 = 41,377 pixels per
  // slice, a nominal figure used for all three rasterizers.
  state.counters["pixels/s"] =
      benchmark::Counter(double(state.iterations()) * 257 * 161, benchmark::Counter::kIsRate);
  XELK_FreeEntity(nullptr, volume);
}

BENCHMARK_CAPTURE(slices, VolFace_COLORCONST_TRANSCONST, &XELK_RGB15VolFace_COLORCONST_TRANSCONST);
BENCHMARK_CAPTURE(slices, VolFace_COLORCONST_TRANSMAP, &XELK_RGB15VolFace_COLORCONST_TRANSMAP);
BENCHMARK_CAPTURE(slices, TrnFace_const, &XELK_RGB15TrnFace_const);

// 32 slices facing the camera, each about 200 × 130 pixels, over the colour background.
void volumeFrames(benchmark::State& state) {
  XELK_SetRenderColorModel(XELK_RGB15);
  // The table is made before the first transform and released only after the last frame.
  XELK_PrecalcArcSineTable();
  const TagItem viewTags[] = {{XELKT_XViewWidth, 320}, {XELKT_XViewHeight, 200}, {TAG_DONE, 0}};
  XView* view = XELK_AllocXViewA(viewTags);
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  scene->NearPlane = 1;
  scene->FarPlane = 1000;
  auto* camera = static_cast<CameraEntity*>(XELK_calloc(1, sizeof(CameraEntity)));
  camera->Kind = XELK_KindCamera;
  camera->FieldOfView = 60;
  scene->Camera = camera;
  // The scene tag is what ties the volume to this scene; makeVolume() leaves it out and its volume
  // is freed on its own.
  const TagItem kind[] = {{XELKT_EntityKind, XELK_KindVolume},
                          {XELKT_EntityScene, reinterpret_cast<uintptr_t>(scene)}, {TAG_DONE, 0}};
  auto* volume = static_cast<VolumeEntity*>(XELK_NewEntityA(kind));
  volume->Scale[0] = volume->Scale[1] = volume->Scale[2] = 1;
  volume->Position[2] = 120;
  // Sizes are floats and go through floatTag(), while resolutions are plain integers. The z
  // resolution of 32 sets the number of slices.
  const TagItem attrs[] = {{XELKT_VolumeSizeX, floatTag(80)}, {XELKT_VolumeSizeY, floatTag(50)},
                           {XELKT_VolumeSizeZ, floatTag(40)}, {XELKT_VolumeResX, 16},
                           {XELKT_VolumeResY, 16},             {XELKT_VolumeResZ, 32},
                           {XELKT_VolumeTransMap, 1},          {XELKT_VolumeColor, 0x40C0C0C0},
                           {TAG_DONE, 0}};
  XELK_SetVolumeAttrsA(volume, attrs);
  // Follows the attributes, so the volume already has its 32 slices when the buffer is allocated.
  XELK_AllocDeepBuffer(scene);
  for (auto _ : state) {
    XELK_TransformScene(scene, camera, view);
    XELK_ClearXView(scene, view);
    XELK_RenderScene(scene, camera, view);
    benchmark::ClobberMemory();
  }
  // The 32 has to follow XELKT_VolumeResZ above, or the slice rate comes out wrong.
  state.SetItemsProcessed(state.iterations() * 32);  // slices
  XELK_FreeScene(scene);
  XELK_FreeXView(view);
  XELK_FreeArcSineTable();
}
BENCHMARK(volumeFrames);

}  // namespace

BENCHMARK_MAIN();
