// Faces per second through face set-up and clipping into the dispatch (with rasterizers that
// draw nothing, so only set-up, clipping and dispatch are measured): faces wholly inside the
// view, faces cut by one border, faces cut by the near distance, and faces across the fog's own
// near distance (two clipped pieces each).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "pipeline/publish_render_state.h"
#include "scene/render_state.h"
#include "tests/support/place_on_screen.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/face_raster.h"
#include "xelk/render.h"

namespace {

constexpr int kFaces = 4096;
constexpr float kFocal = 160.0f;

enum class Placement { Inside, LeftBorder, NearDistance, FogDistance };

// The faces point into this same struct, at its vertices and its owner, so neither vector may be
// resized once build has run, and the Frame must outlive the drawing.
struct Frame {
  ObjectEntity owner{};
  std::vector<Vertex> vertices = std::vector<Vertex>(3 * kFaces);
  std::vector<Face> faces = std::vector<Face>(kFaces);
};

// Sets the view state directly, with no engine set-up. Under fog the second near distance moves
// from 1 to 50, which makes its perspective factor 160 / 50 = 3.2 instead of 160.
void publishView(bool fog) {
  XELK_RenderColorModel = XELK_CLUT8;
  XELK_PixelSize = XELK_ChunkyPixelSize = 1;
  XELK_RenderPhase = XELK_PhaseMain;
  XELK_RenderTypeMask = fog ? uint32_t{XELK_RTFog} : 0;
  XELK_ChunkyWidth = 320, XELK_ChunkyHeight = 200;
  XELK_ChunkyWidth2 = 160, XELK_ChunkyHeight2 = 100;
  XELK_CameraDist = kFocal;
  XELK_EnvCorrection = -0.625f;
  XELK_NearPlaneDistance1 = XELK_NearPlaneDistance = 1.0f;
  XELK_FarPlaneDistance1 = XELK_FarPlaneDistance = 1000.0f;
  XELK_NearPlaneDistance2 = fog ? 50.0f : 1.0f;
  XELK_NearPerspectiveParam1 = XELK_NearPerspectiveParam = kFocal;
  XELK_FarPerspectiveParam1 = XELK_FarPerspectiveParam = kFocal / 1000.0f;
  XELK_NearPerspectiveParam2 = kFocal / XELK_NearPlaneDistance2;
}

// The fixed seed gives the same faces on every run, so timings stay comparable.
void build(Frame& frame, Placement placement) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
  frame.owner.SurfaceFlags = SFTxt | SFGur;
  for (int i = 0; i < kFaces; ++i) {
    Vertex* v = &frame.vertices[3 * i];
    // Only the first corner is moved out of place; the other two stay at depth 60. For the fog
    // case 40 and 60 lie on either side of its near distance of 50. For the border case, x = -70
    // projects to about 160 * -70 / 60 = -187, past the half width of 160.
    const float z = placement == Placement::FogDistance ? 40.0f : 60.0f;
    const float x = placement == Placement::LeftBorder ? -70.0f : jitter(random);
    // A depth of 0.5 lies in front of the near distance of 1, so this corner is cut off.
    const float nearZ = placement == Placement::NearDistance ? 0.5f : z;
    placeOnScreen(v[0], x, -5.0f + jitter(random), nearZ);
    placeOnScreen(v[1], -5.0f + jitter(random), 5.0f, 60.0f);
    placeOnScreen(v[2], 5.0f + jitter(random), 5.0f, 60.0f);
    Face& f = frame.faces[i];
    f.Vert[0] = &v[0], f.Vert[1] = &v[1], f.Vert[2] = &v[2];
    f.Owner = &frame.owner;
    // The codes are combined with OR, so one corner outside is enough to set the top bit; a face
    // with three zero codes gets no flags.
    f.FaceFlags = (v[0].ClipCode | v[1].ClipCode | v[2].ClipCode) ? int32_t(0x80000000u) : 0;
  }
}

void BM_RenderFace(benchmark::State& state, Placement placement) {
  publishView(placement == Placement::FogDistance);
  Frame frame;
  build(frame, placement);
  for (auto _ : state) {
    for (Face& f : frame.faces) XELK_RenderFace(&f);
    benchmark::ClobberMemory();
  }
  // Each iteration draws the whole list, so the reported items per second are faces per second.
  state.SetItemsProcessed(state.iterations() * kFaces);
}

BENCHMARK_CAPTURE(BM_RenderFace, inside, Placement::Inside);
BENCHMARK_CAPTURE(BM_RenderFace, left_border, Placement::LeftBorder);
BENCHMARK_CAPTURE(BM_RenderFace, near_distance, Placement::NearDistance);
BENCHMARK_CAPTURE(BM_RenderFace, fog_distance, Placement::FogDistance);

}  // namespace

BENCHMARK_MAIN();
