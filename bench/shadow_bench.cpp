// Stencil shadows: whole 640 × 480 frames (transform, clear, render) of a scene shaped like the
// demo scene — the floor grid and, casting shadows on it from the first of its two lights, four
// boxes, two spheres, a torus — with shadows on and off, in both colour models, over a
// camera orbit. Surfaces are flat, so the frame time is mostly the rasterizers' fill and the
// shadow passes stand out. Prints median milliseconds per frame and the ratio on / off.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/frame_timing.h"
#include "tests/support/palette_fixture.h"
#include "toolkit/demo_meshes.h"
#include "xelk/color_model.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/memory.h"
#include "xelk/palette.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"
#include "xelk/scene_transform.h"
#include "xelk/shadow.h"
#include "xelk/xview.h"

namespace {

using xelk::tools::Mesh;
using xelk::tools::Point3;

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kWidth = 640, kHeight = 480;
constexpr uint32_t kOrbitFrames = 64;
// The point the camera circles and looks at. Negative y is up: the floor lies at y = 0 and the
// camera flies at -380.
constexpr float kTarget[3] = {0.0f, -80.0f, -50.0f};

// The memory comes back zeroed, and the callers count on it: fields they don't set, list links
// among them, are zero or null.
template <typename T>
T* allocate(size_t count = 1) {
  return static_cast<T*>(XELK_calloc(static_cast<uint32_t>(count), sizeof(T)));
}

// Walks the links themselves rather than the entities, so an empty list needs no special case. The
// new entity's Next must be null, which allocate() provides; otherwise the list would not end
// there.
void append(Scene* scene, Entity* e) {
  Entity** tail = &scene->Entities;
  while (*tail != nullptr) tail = &(*tail)->Next;
  *tail = e;
  ++scene->EntityCount;
}

// Copies the mesh into engine records, so the caller's mesh may be a temporary. Heading and pitch
// are in degrees. Objects cast shadows unless the caller passes other flags, as the floor does.
void addObject(Scene* scene, const Palette* palette, const Mesh& mesh, const Point3& at,
               float heading, float pitch, uint32_t colour, uint32_t flags = SFCastShadows) {
  auto* o = allocate<ObjectEntity>();
  o->Kind = XELK_KindObject;
  o->Flags = EFVisible;
  o->SurfaceFlags = flags;
  o->Color = colour;
  o->Scale[0] = o->Scale[1] = o->Scale[2] = 1.0f;
  for (int a = 0; a < 3; ++a) o->Position[a] = at[a];
  o->Rotation[0] = heading;
  o->Rotation[1] = pitch;
  o->VertexCount = static_cast<uint32_t>(mesh.positions.size());
  o->Vertices = allocate<Vertex>(mesh.positions.size());
  for (size_t v = 0; v < mesh.positions.size(); ++v) {
    for (int a = 0; a < 3; ++a) o->Vertices[v].Position[a] = mesh.positions[v][a];
  }
  o->FaceCount = static_cast<uint32_t>(mesh.triangles.size());
  o->Faces = allocate<Face>(mesh.triangles.size());
  for (size_t f = 0; f < mesh.triangles.size(); ++f) {
    // Mesh corners are indices, face corners are pointers into this object's own vertex array.
    for (int k = 0; k < 3; ++k) o->Faces[f].Vert[k] = &o->Vertices[mesh.triangles[f].corner[k]];
    o->Faces[f].Owner = o;
  }
  append(scene, o);
  // Both calls need the finished object: the normals come from the vertices and faces filled
  // above, the colour index from Color and the palette.
  XELK_CalcFacesNormal(o);
  XELK_UpdateObjectColorIndex(o, palette);
}

void addLight(Scene* scene, const Point3& at, uint32_t flags) {
  auto* l = allocate<LightEntity>();
  l->Kind = XELK_KindLight;
  l->Flags = EFVisible;
  l->Scale[0] = l->Scale[1] = l->Scale[2] = 1.0f;
  for (int a = 0; a < 3; ++a) l->Position[a] = at[a];
  l->LightFlags = flags;
  l->Intensity = 1.0f;
  l->LightColor = 0xFFFFFF;
  append(scene, l);
}

// One complete scene with its view and palette, built for a single colour model. Call setShadows()
// first, then frame() as often as needed; quads() afterwards describes the last frame drawn. The
// camera position depends only on the frame counter, which carries on when shadows are switched.
class ShadowScene {
 public:
  explicit ShadowScene(uint32_t model) {
    // The model is global state and is chosen before anything else, so that the palette, the view
    // and the colour indices are all made under it.
    XELK_SetRenderColorModel(model);
    palette_ = xelk::test::makePalette(xelk::test::cubePalette(), xelk::test::Search::Hash);
    const TagItem tags[] = {{XELKT_XViewWidth, kWidth},
                            {XELKT_XViewHeight, kHeight},
                            {TAG_DONE, 0}};
    view_ = XELK_AllocXViewA(tags);
    scene_ = allocate<Scene>();
    scene_->NearPlane = 1.0f;
    scene_->FarPlane = 4000.0f;
    scene_->AmbientScale = 1.0f;
    scene_->BackColor = 0x5A6A80;
    // The scene borrows this pointer. The destructor's body frees the scene before the member
    // palette_ goes, so the palette outlives its user.
    scene_->Palette = palette_.get();
    camera_ = allocate<CameraEntity>();
    camera_->Kind = XELK_KindCamera;
    camera_->Flags = EFVisible;
    camera_->FieldOfView = 60.0f;
    camera_->Scale[0] = camera_->Scale[1] = camera_->Scale[2] = 1.0f;
    scene_->Camera = camera_;
    const Palette* p = palette_.get();
    using namespace xelk::tools;
    // The last argument, 0, replaces the default flags: the floor receives shadows but casts none.
    addObject(scene_, p, floorGrid(2400.0f, 12), {0, 0, 0}, 0, 0, 0x808080, 0);
    addObject(scene_, p, box(140, 140, 140), {-330, -70, 60}, 25, 0, 0x3070C8);
    addObject(scene_, p, sphere(100, 28, 18, 1), {0, -100, 0}, 0, 0, 0xE0B030);
    addObject(scene_, p, box(140, 140, 140), {330, -70, 60}, -20, 0, 0xA04030);
    addObject(scene_, p, torus(80, 30, 36, 18), {-280, -110, -320}, 30, 70, 0xC0C0C0);
    addObject(scene_, p, sphere(85, 24, 16, 2), {280, -85, -320}, 0, 0, 0x40A040);
    addObject(scene_, p, box(220, 220, 30), {0, -150, -460}, 0, 0, 0x806040);
    addObject(scene_, p, box(120, 120, 120), {0, -60, 300}, 45, 0, 0x80E0FF);
    // Only this light carries LFCastShadows, so the second one brightens the scene without adding
    // shadow volumes.
    addLight(scene_, {-450, -550, 250}, 1 | LFCastShadows);
    addLight(scene_, {500, -300, -400}, 1);
    XELK_UpdateBackColorIndex(scene_, p);
    // Comes after the last object has been added, so that the call sees the whole scene.
    XELK_AllocDeepBuffer(scene_);
  }
  ~ShadowScene() {
    XELK_FreeScene(scene_);
    XELK_FreeXView(view_);
  }
  // A copy would hold the same raw scene and view pointers and free them a second time.
  ShadowScene(const ShadowScene&) = delete;
  ShadowScene& operator=(const ShadowScene&) = delete;

  void setShadows(bool on) {
    // Touches the SceneShadows bit alone; the scene's other flags stay as they are.
    scene_->Flags = on ? scene_->Flags | SceneShadows : scene_->Flags & ~SceneShadows;
  }

  // The quads of the last frame's shadow volumes.
  uint32_t quads() const {
    // Every light has a list of shadow volumes. A light that casts none has an empty list and adds
    // nothing, and the kind is checked before the cast because objects share the entity list.
    uint32_t n = 0;
    for (const Entity* e = scene_->Entities; e != nullptr; e = e->Next) {
      if (e->Kind != XELK_KindLight) continue;
      for (const ShadowVolume* v = static_cast<const LightEntity*>(e)->ShadowVolume; v != nullptr;
           v = v->Next) {
        n += v->QuadCount;
      }
    }
    return n;
  }

  void frame() {
    // Steps run 0 .. 63 and start again, so frame 64 repeats frame 0. The camera has to be placed
    // before the transform that uses it.
    placeCamera(frame_++ % kOrbitFrames);
    XELK_TransformScene(scene_, camera_, view_);
    XELK_ClearXView(scene_, view_);
    XELK_RenderScene(scene_, camera_, view_);
  }

 private:
  // The demo's orbit: radius 900 at height -380 around the target, looking at it.
  void placeCamera(uint32_t step) {
    // Step 16 is a quarter turn: sine 1 and cosine 0 put the camera at x = 900, z = -50.
    const double angle = 2 * kPi * step / kOrbitFrames;
    camera_->Position[0] = kTarget[0] + static_cast<float>(900.0 * std::sin(angle));
    camera_->Position[1] = -380.0f;
    camera_->Position[2] = kTarget[2] + static_cast<float>(900.0 * std::cos(angle));
    const double dx = kTarget[0] - camera_->Position[0], dy = kTarget[1] - camera_->Position[1],
                 dz = kTarget[2] - camera_->Position[2];
    // At step 16, dx = -900 and dz = 0, so the heading is atan2(900, 0) = 90 degrees.
    camera_->Rotation[0] = static_cast<float>(std::atan2(-dx, dz) * 180.0 / kPi);
    // The height difference is 300 and the horizontal distance 900 all the way round, which makes
    // the pitch a constant -18.4 degrees or so.
    camera_->Rotation[1] =
        static_cast<float>(-std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 180.0 / kPi);
  }

  xelk::test::PalettePtr palette_;
  XView* view_ = nullptr;
  Scene* scene_ = nullptr;
  CameraEntity* camera_ = nullptr;
  uint32_t frame_ = 0;
};

}  // namespace

int main() {
  const framebench::TimingPlan plan{3, 64, 256, 3.0};
  std::printf("%-6s %12s %12s %8s %8s\n", "model", "off (ms)", "on (ms)", "on/off", "quads");
  for (const uint32_t model : {uint32_t{XELK_CLUT8}, uint32_t{XELK_RGB15}}) {
    // Lives for one pass of the loop, so the scene of one colour model is gone before the next
    // model is set.
    ShadowScene scene(model);
    double ms[2] = {};
    // Off is measured first and on second, with the bool as the index into ms. Shadows are
    // therefore still on when quads() is read for the table.
    for (const bool on : {false, true}) {
      scene.setShadows(on);
      ms[on] = framebench::medianFrameMs([&] { scene.frame(); }, plan);
    }
    std::printf("%-6s %12.3f %12.3f %8.2f %8u\n", model == XELK_CLUT8 ? "CLUT8" : "RGB15", ms[0],
                ms[1], ms[1] / ms[0], scene.quads());
  }
  return 0;
}
