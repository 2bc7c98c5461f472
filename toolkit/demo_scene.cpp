#include "toolkit/demo_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/command_error.h"
#include "toolkit/demo_meshes.h"
#include "toolkit/demo_textures.h"
#include "toolkit/ilbm_writer.h"
#include "toolkit/palette_file.h"
#include "toolkit/palette_fitting.h"
#include "xelk/call_channel.h"
#include "xelk/color_model.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/fog.h"
#include "xelk/lights.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/palette.h"
#include "xelk/render.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"
#include "xelk/scene_transform.h"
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
constexpr int32_t kFogMostLevel = 0xE000;  // 16.16: seven eighths fog colour beyond the far distance
constexpr float kAmbient = 0.3f;

// The camera's orbit: around the target, at this distance and height (up is −y).
constexpr float kOrbitRadius = 900.0f, kOrbitHeight = -380.0f;
constexpr float kTarget[3] = {0.0f, -80.0f, -50.0f};

struct Surface {
  const char* name;
  uint32_t flags;
  uint32_t colour;  // 0xTTRRGGBB
};

constexpr Surface kFloor{"floor", SFTxt | SFPrs | SFGur, 0x808080};
constexpr Surface kFlatCube{"flat cube", 0, 0x3070C8};
constexpr Surface kGouraudSphere{"gouraud sphere", SFGur, 0xE0B030};
constexpr Surface kBrickCube{"brick cube", SFTxt, 0x808080};
constexpr Surface kChromeTorus{"chrome torus", SFEnv, 0x808080};
constexpr Surface kShinySphere{"shiny sphere", SFTxt | SFEnv, 0x808080};
constexpr Surface kBumpSlab{"bumped slab", SFEnv | SFBmp, 0x808080};
constexpr Surface kGlassCube{"glass cube", SFTrn, 0x90000000 | 0x80E0FF};

// TxtFilter values: texture sampling of the 15-bit model.
constexpr uint32_t kBilinear = 1, kMipNearest = 2, kMipBilinear = 3;

// Where each object stands: its shape, position, heading and pitch.
struct Placed {
  Mesh mesh;
  Point3 at;
  float heading, pitch;
};

struct Layout {
  Placed floor, flatCube, gouraudSphere, brickCube, chromeTorus, shinySphere, bumpSlab, glassCube;
};

Layout layout() {
  return {{floorGrid(2400.0f, 12), {0, 0, 0}, 0, 0},
          {box(140, 140, 140), {-330, -70, 60}, 25, 0},
          {sphere(100, 28, 18, 1), {0, -100, 0}, 0, 0},
          {box(140, 140, 140), {330, -70, 60}, -20, 0},
          {torus(80, 30, 36, 18), {-280, -110, -320}, 30, 70},
          {sphere(85, 24, 16, 2), {280, -85, -320}, 0, 0},
          {box(220, 220, 30), {0, -150, -460}, 0, 0},
          {box(120, 120, 120), {0, -60, 300}, 45, 0}};
}

uint32_t scaled(uint32_t rgb, float k) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) out = out << 8 | uint32_t(std::min(255.0f, float(rgb >> shift & 0xFF) * k));
  return out;
}

uint32_t mixed(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const float ga = float(a >> shift & 0xFF), gb = float(b >> shift & 0xFF);
    out = out << 8 | uint32_t(ga + (gb - ga) * t + 0.5f);
  }
  return out;
}

uint32_t brightened(uint32_t rgb, int by) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) out = out << 8 | uint32_t(std::clamp(int(rgb >> shift & 0xFF) + by, 0, 255));
  return out;
}

}  // namespace

struct DemoScene::Parts {
  ModuleHost& engine;
  uint32_t width, height, model;
  PenColours colours{};
  std::vector<uint32_t> colourTable;
  Palette* palette = nullptr;
  Scene* scene = nullptr;
  CameraEntity* camera = nullptr;
  XView* view = nullptr;
  bool arcSine = false, shine = false;

  Parts(ModuleHost& host, uint32_t w, uint32_t h, uint32_t m) : engine(host), width(w), height(h), model(m) {}

  [[noreturn]] void fail(const std::string& reason) const {
    throw CommandError(modulePath(XELK_ENGINE_MODULE_FILE), reason);
  }

  template <typename Record>
  Record* allocate(size_t count = 1) {
    auto* block = static_cast<Record*>(XELK_CALL(engine, XELK_calloc, count, sizeof(Record)));
    if (block == nullptr) fail("the engine's heap is exhausted");
    return block;
  }

  ~Parts() {
    XELK_CALL(engine, XELK_FreeXView, view);
    if (scene != nullptr) {
      XELK_CALL(engine, XELK_FreeGouraudShadeLUT, scene);
      XELK_CALL(engine, XELK_FreeScene, scene);
    }
    XELK_CALL(engine, XELK_FreePalette, palette);
    if (shine) XELK_CALL(engine, XELK_FreeShineLUT);
    if (arcSine) XELK_CALL(engine, XELK_FreeArcSineTable);
  }

  // The colours the scene shows: its surfaces, textures, their shades under the lights, the
  // shine, the glass over what lies behind it, and all of these towards the fog.
  std::vector<WeightedColour> sceneColours() const {
    std::vector<WeightedColour> base;
    const auto sample = [&](const std::vector<uint32_t>& texels, uint32_t weight) {
      for (size_t i = 0; i < texels.size(); i += 5) base.push_back({texels[i], weight});
    };
    const std::vector<uint32_t> tiles = tileTexture(), bricks = brickTexture(), sky = skyReflection();
    sample(sky, 2);
    sample(bricks, 2);
    for (float k : {0.25f, 0.45f, 0.65f, 0.85f, 1.0f}) {  // the floor is lit by the lights
      for (size_t i = 0; i < tiles.size(); i += 9) base.push_back({scaled(tiles[i], k), 1});
    }
    for (int level : {-32, 0, 64, 127}) {  // bricks under the shine
      for (size_t i = 0; i < bricks.size(); i += 17) base.push_back({brightened(bricks[i], level), 1});
    }
    for (int step = 1; step <= 48; ++step) base.push_back({scaled(kGouraudSphere.colour, step / 48.0f), 600});
    base.push_back({kFlatCube.colour, 400});
    for (uint32_t behind : {kFogColour, tiles[0], tiles[200 * 256 + 10], kFlatCube.colour, uint32_t(0xE0B030)}) {
      base.push_back({mixed(kGlassCube.colour & 0xFFFFFF, behind, float(kGlassCube.colour >> 24) / 255.0f), 60});
    }
    std::vector<WeightedColour> all = base;
    for (float fog : {0.2f, 0.4f, 0.6f, 0.8f}) {
      for (size_t i = 0; i < base.size(); i += 3) all.push_back({mixed(base[i].rgb, kFogColour, fog), 1});
    }
    all.push_back({kFogColour, 2000});
    return all;
  }

  void makePalette() {
    colours = fitPalette(sceneColours(), kFittedPens);
    colourTable = hostColourTable(colours);
    XELK_CALL(engine, XELK_InitFFBPpower2);
    // The hash table fits exactly; every table of the scene is built through it.
    const TagItem tags[] = {{XELKT_PaletteColors, toWord(colourTable.data())}, {XELKT_PaletteHash, 1}, {TAG_DONE, 0}};
    palette = XELK_CALL(engine, XELK_AllocPaletteA, tags);
    if (palette == nullptr) fail("the engine cannot make the demo palette");
  }

  void makeScene() {
    scene = allocate<Scene>();
    scene->NearPlane = 1.0f;
    scene->FarPlane = 4000.0f;
    scene->BackColor = kFogColour;
    scene->AmbientBrightness = kAmbient;
    scene->AmbientScale = 1.0f;
    scene->Palette = palette;
    camera = allocate<CameraEntity>();
    camera->Kind = XELK_KindCamera;
    camera->Flags = EFVisible;
    camera->Scale[0] = camera->Scale[1] = camera->Scale[2] = 1.0f;
    camera->FieldOfView = kFieldOfView;
    scene->Camera = camera;
  }

  // A texture painted here, written as an ILBM picture and loaded by the engine from memory
  // into the scene's map list (true-colour pictures are fitted to the scene's palette).
  Map* loadMap(const std::string& name, const std::vector<uint8_t>& ilbm, bool bump, bool mip) {
    const size_t size = std::max<size_t>(ilbm.size(), 256 * 256);
    auto* block = static_cast<uint8_t*>(XELK_CALL(engine, XELK_malloc, size));
    if (block == nullptr) fail("the engine's heap is exhausted");
    std::memcpy(block, ilbm.data(), ilbm.size());
    int32_t error = -1;
    const TagItem tags[] = {{XELKT_MapMemory, toWord(block)}, {XELKT_MapName, toWord(name.c_str())},
                            {XELKT_MapScene, toWord(scene)},  {XELKT_MapBump, bump},
                            {XELKT_MapMip, mip},              {XELKT_MapError, toWord(&error)},
                            {TAG_DONE, 0}};
    Map* map = XELK_CALL(engine, XELK_LoadMapA, tags);
    if (map == nullptr || map->Pixels != block) XELK_CALL(engine, XELK_free, block);
    if (map == nullptr || error != 0) fail("the engine cannot load the " + name + " texture");
    if (map->Pixels == block) fail("the engine's ILBM reader refused the " + name + " texture");
    if (mip && map->MipTable == nullptr) fail("the engine cannot make the " + name + " texture's mip levels");
    return map;
  }

  ObjectEntity* addObject(const Surface& surface, const Mesh& mesh, const Point3& position, float heading,
                          float pitch) {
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
    object->Name = allocate<char>(std::strlen(surface.name) + 1);
    std::strcpy(object->Name, surface.name);
    object->VertexCount = uint32_t(mesh.positions.size());
    object->Vertices = allocate<Vertex>(mesh.positions.size());
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
      for (int axis = 0; axis < 3; ++axis) object->Vertices[v].Position[axis] = mesh.positions[v][axis];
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
    Entity** tail = &scene->Entities;
    while (*tail != nullptr) tail = &(*tail)->Next;
    *tail = object;
    ++scene->EntityCount;
    XELK_CALL(engine, XELK_CalcFacesNormal, object);
    XELK_CALL(engine, XELK_UpdateObjectColorIndex, object, palette);
    return object;
  }

  ObjectEntity* addObject(const Surface& surface, const Placed& placed) {
    return addObject(surface, placed.mesh, placed.at, placed.heading, placed.pitch);
  }

  void addLight(const Point3& position, float intensity) {
    const TagItem tags[] = {{XELKT_EntityKind, XELK_KindLight}, {XELKT_EntityScene, toWord(scene)}, {TAG_DONE, 0}};
    auto* light = static_cast<LightEntity*>(XELK_CALL(engine, XELK_NewEntityA, tags));
    if (light == nullptr) fail("the engine cannot make a light");
    for (int axis = 0; axis < 3; ++axis) light->Position[axis] = position[axis];
    light->Intensity = intensity;
    light->LightColor = 0xFFFFFF;
    light->LightFlags = 1;  // on
  }

  // Every object of the 8-bit model: each kind of surface it draws, all under fog.
  void addClut8Objects(const Layout& at, Map* tiles, Map* bricks, Map* sky) {
    const uint32_t side = kDemoTextureSide;
    Map* highlight = loadMap("highlight", penIlbm(side, side, highlightLevels(), {}), false, false);
    Map* bumps = loadMap("bumps", penIlbm(side, side, bumpHeights(), {}), true, false);
    addObject(kFloor, at.floor)->TxtMap = tiles;
    addObject(kFlatCube, at.flatCube);
    addObject(kGouraudSphere, at.gouraudSphere);
    addObject(kBrickCube, at.brickCube)->TxtMap = bricks;
    ObjectEntity* torus = addObject(kChromeTorus, at.chromeTorus);
    torus->EnvMap = sky;
    ObjectEntity* shiny = addObject(kShinySphere, at.shinySphere);
    shiny->TxtMap = bricks;
    shiny->EnvMap = highlight;
    ObjectEntity* slab = addObject(kBumpSlab, at.bumpSlab);
    slab->EnvMap = sky;
    slab->BmpMap = bumps;
    ObjectEntity* glass = addObject(kGlassCube, at.glassCube);
    for (ObjectEntity* object : {torus, shiny, slab}) XELK_CALL(engine, XELK_DisableObjectDLS, object);
    if (XELK_CALL(engine, XELK_PrecalcTransLUT, glass, palette) == nullptr) {
      fail("the engine cannot make the glass's transparency table");
    }
  }

  // The same objects in the 15-bit model, which under fog draws flat and textured surfaces only
  // (no Gouraud, environment, bump or transparent one): the textured ones sample bilinear and
  // from mip levels, chosen per face or, in perspective, per sub-span; the sphere and the glass
  // are flat colours; every pixel is fogged.
  void addRgb15Objects(const Layout& at, Map* tiles, Map* bricks, Map* sky) {
    const auto textured = [&](const Surface& surface, uint32_t flags, Map* map, uint32_t filter,
                              const Placed& placed) {
      ObjectEntity* object = addObject({surface.name, flags, surface.colour}, placed);
      object->TxtMap = map;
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
  }

  void build() {
    XELK_CALL(engine, XELK_SetRenderColorModel, model);
    makePalette();
    makeScene();
    arcSine = XELK_CALL(engine, XELK_PrecalcArcSineTable) == 1;
    shine = XELK_CALL(engine, XELK_PrecalcShineLUT, palette, kShineOffset) == 1;
    if (!arcSine || !shine) fail("the engine cannot make its environment and shine tables");

    const Layout at = layout();
    const uint32_t side = kDemoTextureSide;
    const bool rgb15 = model == XELK_RGB15;
    Map* tiles = loadMap("tiles", trueColourIlbm(side, side, tileTexture()), false, rgb15);
    Map* bricks = loadMap("bricks", trueColourIlbm(side, side, brickTexture()), false, rgb15);
    Map* sky = loadMap("sky", trueColourIlbm(side, side, skyReflection()), false, rgb15);
    if (rgb15) {
      addRgb15Objects(at, tiles, bricks, sky);
    } else {
      addClut8Objects(at, tiles, bricks, sky);
    }
    addLight({-450, -550, 250}, 0.9f);
    addLight({500, -300, -400}, 0.6f);
    if (XELK_CALL(engine, XELK_AllocDeepBuffer, scene) != 1) fail("the engine cannot make the depth list");

    XELK_CALL(engine, XELK_UpdateBackColorIndex, scene, palette);
    if (XELK_CALL(engine, XELK_AllocGouraudShadeLUT, scene, palette) != 1) {
      fail("the engine cannot make the Gouraud shade table");
    }
    const TagItem fog[] = {{XELKT_FogColor, kFogColour},
                           {XELKT_FogMinDistance, uint32_t(kFogNear)},
                           {XELKT_FogMaxDistance, uint32_t(kFogFar)},
                           {XELKT_FogMinLevel, 0},
                           {XELKT_FogMaxLevel, uint32_t(kFogMostLevel)},
                           {XELKT_FogMode, 1},
                           {XELKT_FogPalette, toWord(palette)},
                           {TAG_DONE, 0}};
    if (XELK_CALL(engine, XELK_SetFogAttrsA, scene, fog) == 0) fail("the engine cannot make the fog");

    const TagItem viewTags[] = {{XELKT_XViewWidth, width}, {XELKT_XViewHeight, height}, {TAG_DONE, 0}};
    view = XELK_CALL(engine, XELK_AllocXViewA, viewTags);
    if (view == nullptr) fail("the engine cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " view");
  }
};

DemoScene::DemoScene(ModuleHost& engine, uint32_t width, uint32_t height, uint32_t model)
    : parts_(std::make_unique<Parts>(engine, width, height, model)) {
  parts_->build();
  placeCamera(0, 1);
}

DemoScene::~DemoScene() = default;

void DemoScene::placeCamera(uint32_t frame, uint32_t frames) {
  const double angle = 2 * kPi * frame / std::max(frames, 1u);
  CameraEntity& camera = *parts_->camera;
  camera.Position[0] = kTarget[0] + float(kOrbitRadius * std::sin(angle));
  camera.Position[1] = kOrbitHeight;
  camera.Position[2] = kTarget[2] + float(kOrbitRadius * std::cos(angle));
  // Heading turns the view axis round y onto the target, pitch then tilts it down to it.
  const double dx = kTarget[0] - camera.Position[0], dy = kTarget[1] - camera.Position[1],
               dz = kTarget[2] - camera.Position[2];
  camera.Rotation[0] = float(std::atan2(-dx, dz) * 180.0 / kPi);
  camera.Rotation[1] = float(-std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 180.0 / kPi);
  camera.Rotation[2] = 0.0f;
}

void DemoScene::render(const std::function<void()>& waiting, uint32_t pollMilliseconds) {
  Parts& p = *parts_;
  XELK_CALL(p.engine, XELK_TransformScene, p.scene, p.camera, p.view);
  XELK_CALL(p.engine, XELK_ClearXView, p.scene, p.view);
  auto render = XELK_CALL_ASYNC(p.engine, XELK_RenderScene, p.scene, p.camera, p.view);
  if (!render.sent()) p.fail("the engine does not take the render call");
  while (!render.waitFor(pollMilliseconds)) {
    if (waiting) waiting();
  }
}

uint32_t DemoScene::width() const { return parts_->width; }
uint32_t DemoScene::height() const { return parts_->height; }
const uint8_t* DemoScene::pens() const { return static_cast<const uint8_t*>(parts_->view->Chunky); }
const uint16_t* DemoScene::pixels16() const { return static_cast<const uint16_t*>(parts_->view->Chunky); }
const PenColours& DemoScene::colours() const { return parts_->colours; }

}  // namespace xelk::tools
