#include "toolkit/demo_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/command_error.h"
#include "toolkit/demo_light_effect.h"
#include "toolkit/demo_meshes.h"
#include "toolkit/demo_textures.h"
#include "toolkit/ilbm_writer.h"
#include "toolkit/palette_file.h"
#include "toolkit/palette_fitting.h"
#include "toolkit/scene_colours.h"
#include "toolkit/scene_file.h"
#include "xelk/call_channel.h"
#include "xelk/color_model.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/entity_tracks.h"
#include "xelk/fog.h"
#include "xelk/glow.h"
#include "xelk/light_effect.h"
#include "xelk/light_effect_file.h"
#include "xelk/lights.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/palette.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/scene_file.h"
#include "xelk/scene_ops.h"
#include "xelk/scene_transform.h"
#include "xelk/shadow.h"
#include "xelk/typed_call.h"
#include "xelk/xview.h"

namespace xelk::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fitting never returns the last three pens of a 256-colour palette.
constexpr uint32_t kFittedPens = 253;
constexpr int32_t kShineOffset = 128;
constexpr uint32_t kPrsShift = 4;
constexpr float kFieldOfView = 60.0f;

constexpr uint32_t kFogColour = 0x5A6A80;
constexpr int32_t kFogNear = 700, kFogFar = 2600;
constexpr int32_t kFogMostLevel =
    0xE000;  // 16.16: seven eighths fog colour beyond the far distance
constexpr float kAmbient = 0.3f;

// The camera's orbit: around the target, at this distance and height (up is −y).
constexpr float kOrbitRadius = 900.0f, kOrbitHeight = -380.0f;
constexpr float kTarget[3] = {0.0f, -80.0f, -50.0f};

// Room for the demo's image: its meshes, keys and names come to about 200 KB.
constexpr uint32_t kImageRoom = 4u << 20;

struct Surface {
  const char* name;
  uint32_t flags;
  uint32_t colour;  // 0xTTRRGGBB
};

constexpr Surface kFloor{"floor", SFTxt | SFPrs | SFGur, 0x808080};
constexpr Surface kFlatCube{"flat cube", SFCastShadows, 0x3070C8};
constexpr Surface kGouraudSphere{"gouraud sphere", SFGur, 0xE0B030};
constexpr Surface kBrickCube{"brick cube", SFTxt, 0x808080};
constexpr Surface kChromeTorus{"chrome torus", SFEnv, 0x808080};
constexpr Surface kShinySphere{"shiny sphere", SFTxt | SFEnv, 0x808080};
constexpr Surface kBumpSlab{"bumped slab", SFEnv | SFBmp, 0x808080};
constexpr Surface kGlassCube{"glass cube", SFTrn, 0x90000000 | 0x80E0FF};
constexpr Surface kGlowingOrb{"glowing orb", SFGlow, 0xFFB040};
// The orb's halo size factor and glow intensity.
constexpr float kOrbGlow[2] = {0.2f, 1.0f};

// TxtFilter values: texture sampling of the 15-bit model (the loader makes the mip levels).
constexpr uint32_t kBilinear = 1, kMipNearest = 2, kMipBilinear = 3;

// Where each object stands: its shape, position, heading and pitch.
struct Placed {
  Mesh mesh;
  Point3 at;
  float heading, pitch;
};

struct Layout {
  Placed floor, flatCube, gouraudSphere, brickCube, chromeTorus, shinySphere, bumpSlab, glassCube,
      glowingOrb;
};

Layout layout() {
  return {{floorGrid(2400.0f, 12), {0, 0, 0}, 0, 0},
          {closedBox(140, 140, 140), {-330, -70, 60}, 25, 0},
          {sphere(100, 28, 18, 1), {0, -100, 0}, 0, 0},
          {box(140, 140, 140), {330, -70, 60}, -20, 0},
          {xelk::tools::torus(80, 30, 36, 18), {-280, -110, -320}, 30, 70},
          {sphere(85, 24, 16, 2), {280, -85, -320}, 0, 0},
          {box(220, 220, 30), {0, -150, -460}, 0, 0},
          {box(120, 120, 120), {0, -60, 300}, 45, 0},
          {sphere(40, 16, 10, 1), {170, -300, 120}, 0, 0}};
}

// Each channel of a and b added, at most 255: light added to a colour.
uint32_t added(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0})
    out = out << 8 | std::min((a >> shift & 0xFF) + (b >> shift & 0xFF), 255u);
  return out;
}

uint32_t brightened(uint32_t rgb, int by) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0})
    out = out << 8 | uint32_t(std::clamp(int(rgb >> shift & 0xFF) + by, 0, 255));
  return out;
}

}  // namespace

// The maps the scene names, as the ILBM pictures the scene file's folder holds.
std::vector<MapPicture> demoMaps() {
  const uint32_t side = kDemoTextureSide;
  std::vector<MapPicture> maps{{"tiles.iff", trueColourIlbm(side, side, tileTexture())},
                               {"bricks.iff", trueColourIlbm(side, side, brickTexture())},
                               {"sky.iff", trueColourIlbm(side, side, skyReflection())},
                               {"highlight.iff", penIlbm(side, side, highlightLevels(), {})},
                               {"bumps.iff", penIlbm(side, side, bumpHeights(), {})}};
  for (MapPicture& picture : demoLightEffectMaps()) maps.push_back(std::move(picture));
  return maps;
}

namespace {

// The demo scene put together as records in the engine's heap, only to be saved by the engine
// as a scene file: maps by name, meshes without normals, no tables (the loader makes them).
class DemoDescription {
 public:
  DemoDescription(ModuleHost& engine, uint32_t orbitFrames, uint32_t model) : engine_(engine) {
    scene_ = allocate<Scene>();
    scene_->NearPlane = 1.0f;
    scene_->FarPlane = 4000.0f;
    scene_->BackColor = kFogColour;
    scene_->AmbientBrightness = kAmbient;
    scene_->AmbientScale = 1.0f;
    scene_->FogColor = kFogColour;
    scene_->FogMinDistance = kFogNear;
    scene_->FogMaxDistance = kFogFar;
    scene_->FogMaxLevel = kFogMostLevel;
    scene_->Flags = FogLinear << FogModeShift | SceneShadows;
    describeEntities(model);
    orbit(orbitFrames);
  }
  ~DemoDescription() { XELK_CALL(engine_, XELK_FreeScene, scene_); }
  DemoDescription(const DemoDescription&) = delete;
  DemoDescription& operator=(const DemoDescription&) = delete;

  std::vector<uint8_t> image() {
    auto* buffer = static_cast<uint8_t*>(XELK_CALL(engine_, XELK_malloc, kImageRoom));
    if (buffer == nullptr) fail("the engine's heap is exhausted");
    const TagItem tags[] = {{XELKT_SaveBuffer, toWord(buffer)}, {TAG_DONE, 0}};
    const uint32_t written = XELK_CALL(engine_, XELK_SaveSceneA, scene_, tags);
    std::vector<uint8_t> bytes(buffer, buffer + written);
    XELK_CALL(engine_, XELK_free, buffer);
    if (written == 0 || written > kImageRoom) fail("the engine cannot save the demo scene");
    return bytes;
  }

 private:
  [[noreturn]] void fail(const std::string& reason) const {
    throw CommandError(modulePath(XELK_ENGINE_MODULE_FILE), reason);
  }

  template <typename Record>
  Record* allocate(size_t count = 1) {
    auto* block = static_cast<Record*>(XELK_CALL(engine_, XELK_calloc, count, sizeof(Record)));
    if (block == nullptr) fail("the engine's heap is exhausted");
    return block;
  }

  char* copy(const char* text) {
    char* name = allocate<char>(std::strlen(text) + 1);
    std::strcpy(name, text);
    return name;
  }

  // A map known by its name only, in the scene's map list so that it goes with the scene.
  Map* map(const char* name) {
    auto* map = allocate<Map>();
    map->Name = copy(name);
    Map** link = &scene_->Maps;
    while (*link != nullptr) link = &(*link)->Next;
    *link = map;
    return map;
  }

  ObjectEntity* addObject(const Surface& surface, const Placed& placed) {
    const Mesh& mesh = placed.mesh;
    const Point3& position = placed.at;
    const float heading = placed.heading, pitch = placed.pitch;
    auto* object = allocate<ObjectEntity>();
    object->Kind = XELK_KindObject;
    object->Flags = EFVisible;
    object->SurfaceFlags = surface.flags;
    object->Color = surface.colour;
    object->PrsShift = kPrsShift;
    object->Scale[0] = object->Scale[1] = object->Scale[2] = 1.0f;
    for (int axis = 0; axis < 3; ++axis) object->Position[axis] = position[axis];
    object->Rotation[0] = heading;
    object->Rotation[1] = pitch;
    object->Name = copy(surface.name);
    object->VertexCount = uint32_t(mesh.positions.size());
    object->Vertices = allocate<Vertex>(mesh.positions.size());
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
      for (int axis = 0; axis < 3; ++axis)
        object->Vertices[v].Position[axis] = mesh.positions[v][axis];
    }
    object->FaceCount = uint32_t(mesh.triangles.size());
    object->Faces = allocate<Face>(mesh.triangles.size());
    for (size_t f = 0; f < mesh.triangles.size(); ++f) {
      Face& face = object->Faces[f];
      for (int k = 0; k < 3; ++k) face.Vert[k] = &object->Vertices[mesh.triangles[f].corner[k]];
      for (int k = 0; k < 6; ++k) face.TexCoord[k] = mesh.triangles[f].texCoord[k];
      face.Owner = object;
    }
    // At the tail, so the list keeps the order the scene is described in.
    Entity** tail = &scene_->Entities;
    while (*tail != nullptr) tail = &(*tail)->Next;
    *tail = object;
    ++scene_->EntityCount;
    return object;
  }

  // At the head of the list, as the engine adds a new light.
  LightEntity* addLight(const Point3& position, float intensity, uint32_t flags) {
    const TagItem tags[] = {{XELKT_EntityKind, XELK_KindLight},
                            {XELKT_EntityScene, toWord(scene_)},
                            {TAG_DONE, 0}};
    auto* light = static_cast<LightEntity*>(XELK_CALL(engine_, XELK_NewEntityA, tags));
    if (light == nullptr) fail("the engine cannot make a light");
    for (int axis = 0; axis < 3; ++axis) light->Position[axis] = position[axis];
    light->Intensity = intensity;
    light->LightColor = 0xFFFFFF;
    light->LightFlags = flags;
    return light;
  }

  // The light's effect read from the demo's light-effect file, its maps the scene's.
  void addFlare(LightEntity* light) {
    map("flare.iff");
    map("ring.iff");
    const std::vector<uint8_t> file = demoLightEffectImage(engine_);
    auto* image = static_cast<uint8_t*>(XELK_CALL(engine_, XELK_malloc, uint32_t(file.size())));
    if (image == nullptr) fail("the engine's heap is exhausted");
    std::copy(file.begin(), file.end(), image);
    const TagItem tags[] = {{XELKT_LELoadBuffer, toWord(image)},
                            {XELKT_LELoadScene, toWord(scene_)},
                            {TAG_DONE, 0}};
    light->LightEffect = XELK_CALL(engine_, XELK_LoadLightEffectA, tags);
    XELK_CALL(engine_, XELK_free, image);
    if (light->LightEffect == nullptr) fail("the engine cannot load the demo's light effect");
  }

  void addGlowingOrb(const Placed& placed) {
    ObjectEntity* orb = addObject(kGlowingOrb, placed);
    orb->Glow[0] = kOrbGlow[0];
    orb->Glow[1] = kOrbGlow[1];
  }

  // Every object of the 8-bit model: each kind of surface it draws, all under fog.
  void describeClut8Objects(const Layout& at) {
    Map* tiles = map("tiles.iff");
    Map* bricks = map("bricks.iff");
    Map* sky = map("sky.iff");
    Map* highlight = map("highlight.iff");
    Map* bumps = map("bumps.iff");
    addObject(kFloor, at.floor)->TxtMap = tiles;
    addObject(kFlatCube, at.flatCube);
    addObject(kGouraudSphere, at.gouraudSphere);
    addObject(kBrickCube, at.brickCube)->TxtMap = bricks;
    addObject(kChromeTorus, at.chromeTorus)->EnvMap = sky;
    ObjectEntity* shiny = addObject(kShinySphere, at.shinySphere);
    shiny->TxtMap = bricks;
    shiny->EnvMap = highlight;
    ObjectEntity* slab = addObject(kBumpSlab, at.bumpSlab);
    slab->EnvMap = sky;
    slab->BmpMap = bumps;
    addObject(kGlassCube, at.glassCube);
    addGlowingOrb(at.glowingOrb);
  }

  // The same objects in the 15-bit model, which under fog draws flat and textured surfaces only
  // (no Gouraud, environment, bump or transparent one): the textured ones sample bilinear and
  // from mip levels, chosen per face or, in perspective, per sub-span; the sphere and the glass
  // are flat colours; every pixel is fogged.
  void describeRgb15Objects(const Layout& at) {
    Map* tiles = map("tiles.iff");
    Map* bricks = map("bricks.iff");
    Map* sky = map("sky.iff");
    const auto textured = [&](const Surface& surface, uint32_t flags, Map* texture,
                              uint32_t filter, const Placed& placed) {
      ObjectEntity* object = addObject({surface.name, flags, surface.colour}, placed);
      object->TxtMap = texture;
      object->TxtFilter = filter;
    };
    textured(kFloor, SFTxt | SFPrs, tiles, kMipBilinear, at.floor);
    addObject(kFlatCube, at.flatCube);
    addObject({kGouraudSphere.name, 0, kGouraudSphere.colour}, at.gouraudSphere);
    textured(kBrickCube, SFTxt, bricks, kBilinear, at.brickCube);
    textured(kChromeTorus, SFTxt | SFPrs, sky, kMipNearest, at.chromeTorus);
    textured(kShinySphere, SFTxt, bricks, kMipBilinear, at.shinySphere);
    textured(kBumpSlab, SFTxt | SFPrs, sky, kBilinear, at.bumpSlab);
    addObject({kGlassCube.name, 0, kGlassCube.colour & 0xFFFFFF}, at.glassCube);
    addGlowingOrb(at.glowingOrb);
  }

  void describeEntities(uint32_t model) {
    if (model == XELK_RGB15) {
      describeRgb15Objects(layout());
    } else {
      describeClut8Objects(layout());
    }
    constexpr uint32_t kOn = 1;
    addLight({-450, -550, 250}, 0.9f, kOn | LFCastShadows);
    addFlare(addLight({500, -300, -400}, 0.6f, kOn));
    auto* camera = allocate<CameraEntity>();
    camera->Kind = XELK_KindCamera;
    camera->Flags = EFVisible;
    camera->Scale[0] = camera->Scale[1] = camera->Scale[2] = 1.0f;
    camera->FieldOfView = kFieldOfView;
    scene_->Camera = camera;
  }

  // One motion key of the camera per frame, at its step of an orbit of `frames` steps; the keys
  // move linearly, and a frame on a key shows exactly the key's place.
  void orbit(uint32_t frames) {
    CameraEntity& camera = *scene_->Camera;
    for (uint32_t frame = 0; frame < frames; ++frame) {
      const double angle = 2 * kPi * frame / std::max(frames, 1u);
      camera.Position[0] = kTarget[0] + float(kOrbitRadius * std::sin(angle));
      camera.Position[1] = kOrbitHeight;
      camera.Position[2] = kTarget[2] + float(kOrbitRadius * std::cos(angle));
      // Heading turns the view axis round y onto the target, pitch then tilts it down to it.
      const double dx = kTarget[0] - camera.Position[0], dy = kTarget[1] - camera.Position[1],
                   dz = kTarget[2] - camera.Position[2];
      camera.Rotation[0] = float(std::atan2(-dx, dz) * 180.0 / kPi);
      camera.Rotation[1] = float(-std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 180.0 / kPi);
      camera.Rotation[2] = 0.0f;
      const TagItem tags[] = {{XELKT_EntityKFEntity, toWord(&camera)},
                              {XELKT_KFFrame, frame},
                              {XELKT_KFInterpolate, 1},
                              {TAG_DONE, 0}};
      if (XELK_CALL(engine_, XELK_NewEntityKFA, tags) == nullptr)
        fail("the engine cannot make a key");
    }
  }

  ModuleHost& engine_;
  Scene* scene_ = nullptr;
};

// The colours the scene shows: its surfaces, textures, their shades under the lights, the
// shine, the glass over what lies behind it, and all of these towards the fog.
std::vector<WeightedColour> demoColours() {
  std::vector<WeightedColour> base;
  const auto sample = [&](const std::vector<uint32_t>& texels, uint32_t weight) {
    for (size_t i = 0; i < texels.size(); i += 5) base.push_back({texels[i], weight});
  };
  const std::vector<uint32_t> tiles = tileTexture(), bricks = brickTexture(), sky = skyReflection();
  sample(sky, 2);
  sample(bricks, 2);
  for (float k : {0.25f, 0.45f, 0.65f, 0.85f, 1.0f}) {  // the floor is lit by the lights
    for (size_t i = 0; i < tiles.size(); i += 9) base.push_back({scaledColour(tiles[i], k), 1});
  }
  for (int level : {-32, 0, 64, 127}) {  // bricks under the shine
    for (size_t i = 0; i < bricks.size(); i += 17)
      base.push_back({brightened(bricks[i], level), 1});
  }
  for (int step = 1; step <= 48; ++step)
    base.push_back({scaledColour(kGouraudSphere.colour, step / 48.0f), 600});
  base.push_back({kFlatCube.colour, 400});
  for (uint32_t behind :
       {kFogColour, tiles[0], tiles[200 * 256 + 10], kFlatCube.colour, uint32_t(0xE0B030)}) {
    base.push_back(
        {mixedColour(kGlassCube.colour & 0xFFFFFF, behind, float(kGlassCube.colour >> 24) / 255.0f), 60});
  }
  std::vector<WeightedColour> all = base;
  for (float fog : {0.2f, 0.4f, 0.6f, 0.8f}) {
    for (size_t i = 0; i < base.size(); i += 3)
      all.push_back({mixedColour(base[i].rgb, kFogColour, fog), 1});
  }
  all.push_back({kFogColour, 2000});
  // The orb's halo fades the frame towards its colour; the flare adds its light; shadows are
  // black.
  const std::vector<WeightedColour> seen = all;
  for (float towards : {0.2f, 0.4f, 0.6f, 0.8f}) {
    for (size_t i = 0; i < seen.size(); i += 11)
      all.push_back({mixedColour(seen[i].rgb, kGlowingOrb.colour, towards), 1});
  }
  all.push_back({kGlowingOrb.colour, 800});
  const std::vector<uint32_t> flare = demoFlareColours();
  for (size_t i = 0; i < flare.size(); ++i) {
    all.push_back({added(flare[i], seen[(i * 37) % seen.size()].rgb), 1});
    all.push_back({added(flare[i], kFogColour), 2});
  }
  all.push_back({0x000000, 400});
  return all;
}

}  // namespace

std::vector<uint8_t> demoSceneImage(ModuleHost& engine, uint32_t orbitFrames, uint32_t model) {
  std::vector<uint8_t> image = DemoDescription(engine, orbitFrames, model).image();
  return withScenePalette(std::move(image), fitPalette(demoColours(), kFittedPens));
}

struct DemoScene::Parts {
  ModuleHost& engine;
  uint32_t width, height, model;
  PenColours colours{};
  Palette* palette = nullptr;
  std::unique_ptr<LoadedScene> loaded;
  XView* view = nullptr;
  bool arcSine = false, shine = false, glow = false;

  Parts(ModuleHost& host, uint32_t w, uint32_t h, uint32_t m)
      : engine(host), width(w), height(h), model(m) {}

  [[noreturn]] void fail(const std::string& reason) const {
    throw CommandError(modulePath(XELK_ENGINE_MODULE_FILE), reason);
  }

  ~Parts() {
    XELK_CALL(engine, XELK_FreeXView, view);
    loaded.reset();
    XELK_CALL(engine, XELK_FreePalette, palette);
    if (shine) XELK_CALL(engine, XELK_FreeShineLUT);
    if (arcSine) XELK_CALL(engine, XELK_FreeArcSineTable);
    if (glow) XELK_CALL(engine, XELK_DeInitGlow);
  }

  Scene* scene() const { return loaded->scene(); }

  void build(const std::vector<uint8_t>& image) {
    XELK_CALL(engine, XELK_SetRenderColorModel, model);
    colours = *scenePalette(image);
    palette = enginePalette(engine, colours, modulePath(XELK_ENGINE_MODULE_FILE));
    arcSine = XELK_CALL(engine, XELK_PrecalcArcSineTable) == 1;
    shine = XELK_CALL(engine, XELK_PrecalcShineLUT, palette, kShineOffset) == 1;
    glow = XELK_CALL(engine, XELK_InitGlow) == 1;
    if (!arcSine || !shine || !glow)
      fail("the engine cannot make its environment, shine and glow tables");
    loaded = std::make_unique<LoadedScene>(engine, "demo.xelk", image, palette, false, demoMaps());
    const TagItem viewTags[] = {{XELKT_XViewWidth, width},
                                {XELKT_XViewHeight, height},
                                {TAG_DONE, 0}};
    view = XELK_CALL(engine, XELK_AllocXViewA, viewTags);
    if (view == nullptr) {
      fail("the engine cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
           " view");
    }
  }
};

DemoScene::DemoScene(ModuleHost& engine, uint32_t width, uint32_t height, uint32_t orbitFrames,
                     uint32_t model)
    : parts_(std::make_unique<Parts>(engine, width, height, model)) {
  parts_->build(demoSceneImage(engine, orbitFrames, model));
  setFrame(0);
}

DemoScene::~DemoScene() = default;

void DemoScene::setFrame(uint32_t frame) {
  XELK_CALL(parts_->engine, XELK_SetSceneFrame, parts_->scene(), frame);
}

void DemoScene::render(const std::function<void()>& waiting, uint32_t pollMilliseconds) {
  Parts& p = *parts_;
  Scene* scene = p.scene();
  XELK_CALL(p.engine, XELK_TransformScene, scene, scene->Camera, p.view);
  XELK_CALL(p.engine, XELK_ClearXView, scene, p.view);
  auto render = XELK_CALL_ASYNC(p.engine, XELK_RenderScene, scene, scene->Camera, p.view);
  if (!render.sent()) p.fail("the engine does not take the render call");
  while (!render.waitFor(pollMilliseconds)) {
    if (waiting) waiting();
  }
}

uint32_t DemoScene::width() const { return parts_->width; }
uint32_t DemoScene::height() const { return parts_->height; }
const uint8_t* DemoScene::pens() const { return static_cast<const uint8_t*>(parts_->view->Chunky); }
const uint16_t* DemoScene::pixels16() const {
  return static_cast<const uint16_t*>(parts_->view->Chunky);
}
XView* DemoScene::view() const { return parts_->view; }
const PenColours& DemoScene::colours() const { return parts_->colours; }
Scene* DemoScene::scene() const { return parts_->scene(); }

}  // namespace xelk::tools
