// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/model_import.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "toolkit/ilbm_writer.h"
#include "toolkit/model_animation.h"
#include "toolkit/model_pose.h"
#include "toolkit/model_space.h"
#include "toolkit/model_textures.h"
#include "toolkit/scene_records.h"
#include "xelk/typed_call.h"

namespace xelk::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kDefaultFieldOfView = 60.0f;
// The camera that frames a model: the view's shape the tool renders by default (4:3).
constexpr double kFramedAspect = 4.0 / 3.0;
constexpr uint32_t kPrsShift = 4;
constexpr uint32_t kBilinear = 1;
constexpr float kAmbient = 0.25f;

Point transformed(const Point& p, const Matrix4& m) {
  Point out;
  // Points are row vectors: the axes are the matrix's first three rows and the translation is its
  // fourth.
  for (int j = 0; j < 3; ++j) out[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
  return out;
}

Matrix4 translationMatrix(const Point& t) {
  Matrix4 m = identityMatrix4();
  for (int i = 0; i < 3; ++i) m[3][i] = t[i];
  return m;
}

Point difference(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point crossed(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Point normalised(const Point& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A vector without length becomes the z axis, which avoids a division by zero.
  return length > 0 ? Point{v[0] / length, v[1] / length, v[2] / length} : Point{0, 0, 1};
}

// A camera-to-world matrix from its place, its forward axis and a direction that is down on
// the screen.
Matrix4 cameraFrame(const Point& at, const Point& forward, const Point& down) {
  const Point z = normalised(forward);
  // The right-hand axis is down × forward. Forward {0, 0, 1} with down {0, 1, 0} gives x = {1, 0,
  // 0} and y = {0, 1, 0}, the identity.
  Point x = crossed(down, z);
  // The product is zero when forward and down lie on one line, as when looking straight down; z
  // then stands in for down.
  if (x == Point{0, 0, 0}) x = crossed(Point{0, 0, 1}, z);
  x = normalised(x);
  // Needs no normalising: z and x are already unit length and perpendicular.
  const Point y = crossed(z, x);
  Matrix4 m = identityMatrix4();
  for (int j = 0; j < 3; ++j) m[0][j] = x[j], m[1][j] = y[j], m[2][j] = z[j], m[3][j] = at[j];
  return m;
}

struct Bounds {
  // Starts inside out, so that the first point added sets both corners.
  Point low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  void add(const Point& p) {
    for (int i = 0; i < 3; ++i) low[i] = std::min(low[i], p[i]), high[i] = std::max(high[i], p[i]);
  }
  Point middle() const {
    return {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
  }
  double radius() const {
    const Point d = difference(high, low);
    // Half the diagonal, so a sphere of this radius around middle() holds the whole box. The floor
    // keeps the camera distance above zero for a model that is a single point.
    return std::max(1e-6, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / 2);
  }
};

// What a material gives an object.
struct Surface {
  uint32_t colour = 0xCCCCCC;  // 0xTTRRGGBB
  uint32_t flags = SFGur;
  Map* texture = nullptr;
};

uint32_t channel(float value) {
  // 0.8 gives 204 (0xCC) and 0.5 gives 128; values outside 0..1 are clamped, so a channel cannot
  // spill into its neighbour when shifted into a colour.
  return uint32_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

class ModelImport {
 public:
  ModelImport(ModuleHost& engine, const ModelFile& model, const std::string& mapPrefix,
              const ImportOptions& options)
      : records_(engine), model_(model), ai_(model.scene()), prefix_(mapPrefix), options_(options) {
    if (ai_.mNumAnimations > 0) {
      // Stays null for a model without animation; channelOf covers that case, so other code must
      // ask it for a channel before using animation_.
      animation_ = std::make_unique<NodeAnimation>(*ai_.mAnimations[0], kImportFrameRate);
      lastFrame_ = animation_->lastFrame();
      if (ai_.mNumAnimations > 1) drop("animations after the first");
      if (ai_.mAnimations[0]->mNumMeshChannels + ai_.mAnimations[0]->mNumMorphMeshChannels > 0)
        drop("mesh and morph target animation");
    }
  }

  ImportedScene run() {
    measure(*ai_.mRootNode, identityMatrix4());
    // The first measure only serves to find the middle: a middle of {2, 0, 4} gives a shift of
    // {-2, 0, -4}.
    if (options_.center) shift_ = translationMatrix(difference({0, 0, 0}, bounds_.middle()));
    // Measured again with the shift, because directional lights, the framing camera and the light
    // above are all placed from bounds_.
    bounds_ = {};
    measure(*ai_.mRootNode, shift_);
    addNode(*ai_.mRootNode, nullptr, shift_);
    addCamera();
    // Has to follow addNode, which counts the model's own lights.
    if (lights_ == 0) addLightAbove();
    Scene& scene = records_.scene();
    scene.BackColor = kImportBackground;
    scene.AmbientBrightness = kAmbient;
    scene.AmbientScale = 1.0f;
    // room() reads the counters, so nothing may be added to the records after this.
    ImportedScene imported{records_.image(room()), std::move(pictures_), {}};
    imported.dropped.assign(dropped_.begin(), dropped_.end());
    return imported;
  }

 private:
  // A set, so a feature met in many meshes is reported once.
  void drop(const std::string& what) { dropped_.insert(what); }

  const aiNodeAnim* channelOf(const aiNode& node) const {
    return animation_ ? animation_->channel(node.mName) : nullptr;
  }

  // Bounds of the meshes at frame 0, in the engine's space.
  void measure(const aiNode& node, const Matrix4& parentWorld) {
    // A node's own transform comes first, then its parent's, down from the root. Animated nodes
    // are taken at frame 0 rather than at rest.
    const Matrix4 world = product(localAt(node, 0), parentWorld);
    for (unsigned m = 0; m < node.mNumMeshes; ++m) {
      const aiMesh& mesh = *ai_.mMeshes[node.mMeshes[m]];
      for (unsigned v = 0; v < mesh.mNumVertices; ++v)
        bounds_.add(transformed(enginePoint(mesh.mVertices[v], options_.scale), world));
    }
    for (unsigned c = 0; c < node.mNumChildren; ++c) measure(*node.mChildren[c], world);
  }

  // Names are how the scene file links a child to its parent: each must be unique.
  std::string uniqueName(const std::string& wanted) {
    const std::string base = wanted.empty() ? "node" : wanted;
    std::string name = base;
    // insert refuses a name already taken, so the suffix grows until one is free: node, node#2,
    // node#3.
    for (int n = 2; !names_.insert(name).second; ++n) name = base + "#" + std::to_string(n);
    nameBytes_ += name.size();
    return name;
  }

  Map* textureMap(const std::string& reference) {
    // Materials that share a reference share one map and one picture.
    if (auto found = maps_.find(reference); found != maps_.end()) return found->second;
    // Numbered by the maps made so far, from 0. Each new reference adds one entry to maps_, so the
    // numbers do not repeat.
    const std::string name = prefix_ + "-" + std::to_string(maps_.size()) + ".iff";
    const std::vector<uint32_t> texels = textureTexels(ai_, model_.path(), reference);
    pictures_.push_back({name, trueColourIlbm(kModelMapSide, kModelMapSide, texels)});
    nameBytes_ += name.size();
    return maps_[reference] = records_.map(name);
  }

  Surface surfaceOf(unsigned index) {
    // Worked out once per material, however many meshes use it.
    if (auto found = surfaces_.find(index); found != surfaces_.end()) return found->second;
    Surface surface;
    const aiMaterial& material = *ai_.mMaterials[index];
    // The grey used when the material names neither colour; it comes out as 0xCCCCCC.
    aiColor4D diffuse(0.8f, 0.8f, 0.8f, 1.0f);
    if (material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) != AI_SUCCESS)
      material.Get(AI_MATKEY_BASE_COLOR, diffuse);
    float opacity = 1.0f;
    // Without an opacity of its own the material takes the alpha of its colour.
    if (material.Get(AI_MATKEY_OPACITY, opacity) != AI_SUCCESS) opacity = diffuse.a;
    surface.colour = channel(diffuse.r) << 16 | channel(diffuse.g) << 8 | channel(diffuse.b);
    if (opacity < 1.0f) {  // the weight of what lies behind; drawn flat, as both models can
      surface.flags = (surface.flags | SFTrn) & ~SFGur;
      // The top byte is transparency, not opacity: 0.25 gives channel(0.75) = 191, so 0xBF.
      surface.colour |= channel(1.0f - opacity) << 24;
    }
    int twoSided = 0, shading = aiShadingMode_Gouraud;
    if (material.Get(AI_MATKEY_TWOSIDED, twoSided) == AI_SUCCESS && twoSided)
      surface.flags |= SFTwoSided;
    if (material.Get(AI_MATKEY_SHADING_MODEL, shading) == AI_SUCCESS &&
        shading == aiShadingMode_Flat)
      surface.flags &= ~SFGur;
    float factor;
    // Only whether a factor is present matters here; its value goes unused.
    if (material.Get(AI_MATKEY_METALLIC_FACTOR, factor) == AI_SUCCESS ||
        material.Get(AI_MATKEY_ROUGHNESS_FACTOR, factor) == AI_SUCCESS)
      drop("PBR parameters (metallic, roughness)");
    aiString reference;
    // The classic diffuse slot wins over the PBR base colour when a material has both.
    if (material.GetTexture(aiTextureType_DIFFUSE, 0, &reference) == AI_SUCCESS ||
        material.GetTexture(aiTextureType_BASE_COLOR, 0, &reference) == AI_SUCCESS) {
      surface.texture = textureMap(reference.C_Str());
      surface.flags |= SFTxt | SFPrs;
    }
    return surfaces_[index] = surface;
  }

  void fillObject(ObjectEntity& object, const aiMesh& mesh) {
    const Surface surface = surfaceOf(mesh.mMaterialIndex);
    // Only reported: the vertices below are taken as the mesh stores them, without bone weights.
    if (mesh.HasBones()) drop("skinning (bones and their weights)");
    if (mesh.mNumAnimMeshes > 0) drop("morph targets");
    object.Color = surface.colour;
    object.SurfaceFlags = surface.flags;
    object.TxtMap = surface.texture;
    object.TxtFilter = kBilinear;
    object.PrsShift = kPrsShift;
    object.VertexCount = mesh.mNumVertices;
    object.Vertices = records_.allocate<Vertex>(mesh.mNumVertices);
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      // Vertices stay in the mesh's own space, scaled; the node's place comes from the entity's
      // pose, so applying it here too would move them twice.
      const Point p = enginePoint(mesh.mVertices[v], options_.scale);
      for (int axis = 0; axis < 3; ++axis) object.Vertices[v].Position[axis] = float(p[axis]);
    }
    uint32_t faces = 0;
    // Counted before allocating, with the same test the filling loop uses. The two must agree, or
    // `face` would run past the array or leave entries unfilled.
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) faces += mesh.mFaces[f].mNumIndices == 3;
    object.FaceCount = faces;
    object.Faces = records_.allocate<Face>(faces);
    // The first coordinate set, or null when the mesh has none; an untextured mesh does not need
    // it.
    const aiVector3D* uv = surface.texture ? mesh.mTextureCoords[0] : nullptr;
    Face* face = object.Faces;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& source = mesh.mFaces[f];
      if (source.mNumIndices != 3) continue;
      for (int k = 0; k < 3; ++k) {
        const unsigned index = source.mIndices[k];
        // Faces point into the object's own vertex array, so that array must be allocated before
        // them and stay in place.
        face->Vert[k] = &object.Vertices[index];
        if (uv != nullptr) {  // rows run down the picture, v up it
          // The row goes first, then the column. A v of 0.25 lands three quarters of the way down
          // the map.
          face->TexCoord[2 * k] = float((1.0 - uv[index].y) * kModelMapSide);
          face->TexCoord[2 * k + 1] = float(uv[index].x * kModelMapSide);
        }
      }
      face->Owner = &object;
      ++face;
    }
    // Comes after the vertices and faces are filled, since project reads the vertices for its
    // bounds.
    if (surface.texture && uv == nullptr) project(object);
    vertices_ += object.VertexCount;
    faceCount_ += faces;
  }

  // Texture coordinates for a textured mesh that has none, the map once over its bounds.
  void project(ObjectEntity& object) {
    // Bounds of this object alone, in its own space, unlike bounds_, which spans the placed model.
    Bounds bounds;
    for (uint32_t v = 0; v < object.VertexCount; ++v) {
      const float* p = object.Vertices[v].Position;
      bounds.add({p[0], p[1], p[2]});
    }
    const Point extent = difference(bounds.high, bounds.low), middle = bounds.middle();
    // Without an axis: a cylinder or sphere stands along the longest side, a plane looks along
    // the shortest, so that the map spreads over the two longer ones.
    const auto chosen = options_.projection == XELK_MapPlanar
                            ? std::min_element(extent.begin(), extent.end())
                            : std::max_element(extent.begin(), extent.end());
    // With extents {4, 1, 2} a planar map takes axis 1 and the others axis 0; on a tie the first
    // axis wins. An axis given in the options overrides this.
    const uint32_t axis = options_.axis.value_or(uint32_t(chosen - extent.begin()));
    float sizes[3], centre[3];
    for (int i = 0; i < 3; ++i) {
      // The length one texel covers, so that the map's side spans the extent once. A flat axis
      // gets 1 in place of a size of zero.
      sizes[i] = extent[i] > 0 ? float(extent[i] / kModelMapSide) : 1.0f;
      centre[i] = float(middle[i]);
    }
    const TagItem tags[] = {{XELKT_MapType, options_.projection},
                            {XELKT_MapAxis, axis},
                            {XELKT_MapSizeX, toWord(&sizes[0])},
                            {XELKT_MapSizeY, toWord(&sizes[1])},
                            {XELKT_MapSizeZ, toWord(&sizes[2])},
                            {XELKT_MapCenterX, toWord(&centre[0])},
                            {XELKT_MapCenterY, toWord(&centre[1])},
                            {XELKT_MapCenterZ, toWord(&centre[2])},
                            {TAG_DONE, 0}};
    XELK_CALL(records_.engine(), XELK_MapObjectA, static_cast<Entity*>(&object), tags);
  }

  // Motion keys at the frames, each angle turned the short way from the key before.
  template <typename PoseAt>
  void addMotionKeys(Entity& entity, const std::set<uint32_t>& frames, PoseAt poseAt) {
    // Holds the angles as already turned, not as poseAt gave them, so turns carry on from key to
    // key. This needs the frames in ascending order, which the set gives; the first key is kept as
    // it is.
    std::optional<Pose> previous;
    for (uint32_t frame : frames) {
      Pose pose = poseAt(frame);
      for (int i = 0; previous && i < 3; ++i)
        pose.rotation[i] = nearestTurn(previous->rotation[i], pose.rotation[i]);
      records_.addMotionKey(entity, frame, pose);
      previous = pose;
      ++keys_;
    }
  }

  std::set<uint32_t> everyFrame() const {
    std::set<uint32_t> frames;
    // Both ends count: a last frame of 10 gives 11 keys, and 0 gives one.
    for (uint32_t frame = 0; frame <= lastFrame_; ++frame) frames.insert(frame);
    return frames;
  }

  // The entity's motion keys: at the frames of its channel's keys, or at every frame.
  void addKeys(Entity& entity, const aiNode& node, const aiNodeAnim& channel,
               const Matrix4& after) {
    std::set<uint32_t> frames = options_.everyFrame ? everyFrame() : animation_->keyFrames(channel);
    addMotionKeys(entity, frames, [&](uint32_t frame) {
      const aiMatrix4x4 local = animation_->transformAt(channel, node.mTransformation, frame);
      // `after` goes into every key as well as the rest pose; otherwise a centred root would jump
      // back once its keys apply.
      return entityPose(product(engineMatrix(local, options_.scale), after));
    });
  }

  // The node's entity: its first mesh's object, or a bare entity; its other meshes and its
  // lights as children. `after` follows the node's own transform (the shift of --center, for
  // the root).
  void addNode(const aiNode& node, Entity* parent, const Matrix4& after) {
    // Recurses from the root, making each entity before its children so that they have a parent to
    // point to.
    const std::string name = uniqueName(node.mName.C_Str());
    Entity* entity = nullptr;
    if (node.mNumMeshes > 0) {
      auto* object = records_.add<ObjectEntity>(XELK_KindObject, name);
      fillObject(*object, *ai_.mMeshes[node.mMeshes[0]]);
      entity = object;
    } else {
      entity = records_.add<Entity>(0, name);
    }
    entity->Parent = parent;
    const Matrix4 local = product(engineMatrix(node.mTransformation, options_.scale), after);
    // The pose at rest; an animated node gets its keys on top of it below.
    records_.setPose(*entity, entityPose(local));
    if (const aiNodeAnim* channel = channelOf(node)) addKeys(*entity, node, *channel, after);
    ++entities_;
    // The further meshes hang from the node's entity and get neither pose nor keys here, so that
    // the node's motion is not given twice.
    for (unsigned m = 1; m < node.mNumMeshes; ++m) {
      const aiMesh& mesh = *ai_.mMeshes[node.mMeshes[m]];
      auto* object = records_.add<ObjectEntity>(
          XELK_KindObject,
          uniqueName(name + ":" + (mesh.mName.length ? mesh.mName.C_Str() : std::to_string(m))));
      fillObject(*object, mesh);
      object->Parent = entity;
      ++entities_;
    }
    for (unsigned l = 0; l < ai_.mNumLights; ++l) {
      const bool own = ai_.mLights[l]->mName == node.mName;
      // A light whose name matches no node goes to the root, the one node without a parent. A
      // light cannot be both own and orphan, because the search from the root would find the node
      // it belongs to.
      const bool orphan = parent == nullptr && !ai_.mRootNode->FindNode(ai_.mLights[l]->mName);
      if (own || orphan) addLight(*ai_.mLights[l], *entity);
    }
    // Children inherit the root's shift through their parent, so passing it on would apply it
    // again at each level.
    for (unsigned c = 0; c < node.mNumChildren; ++c)
      addNode(*node.mChildren[c], entity, identityMatrix4());
  }

  LightEntity* newLight(const std::string& name, const Point& at, uint32_t colour,
                        float intensity) {
    auto* light = records_.add<LightEntity>(XELK_KindLight, uniqueName(name));
    for (int axis = 0; axis < 3; ++axis) light->Position[axis] = float(at[axis]);
    light->LightColor = colour;
    light->Intensity = intensity;
    light->LightFlags = 1;  // on
    // Counts towards run()'s test for a model without lights.
    ++lights_;
    ++entities_;
    return light;
  }

  // A point light where the source's is, a directional one far off against its direction;
  // its brightest channel is the intensity, the colour scaled up to it.
  void addLight(const aiLight& source, Entity& node) {
    if (source.mType == aiLightSource_AMBIENT) {
      drop("ambient lights");
      // Returns before newLight counts anything, so a model with only ambient lights still gets
      // the light above.
      return;
    }
    if (source.mType != aiLightSource_POINT && source.mType != aiLightSource_DIRECTIONAL)
      drop("spot and area light shapes (lit as point lights)");
    const aiColor3D& c = source.mColorDiffuse;
    const float brightest = std::max({c.r, c.g, c.b});
    // A colour of {0.5, 0.25, 0} becomes 0xFF8000 at intensity 0.5. Above 1 the intensity is
    // capped, so {2, 1, 0.5} gives 0xFF8040 at 1. A black light turns into a white one at full
    // intensity.
    const uint32_t colour = brightest > 0
                                ? channel(c.r / brightest) << 16 | channel(c.g / brightest) << 8 |
                                      channel(c.b / brightest)
                                : 0xFFFFFF;
    Point at = enginePoint(source.mPosition, options_.scale);
    if (source.mType == aiLightSource_DIRECTIONAL) {
      // Scale 1.0, because only the direction counts and its length is normalised away.
      const Point towards = normalised(enginePoint(source.mDirection, 1.0));
      // Replaces the source's position. Ten radii put the light well outside the model, where its
      // rays are nearly parallel; this relies on bounds_ being measured before the nodes are
      // added.
      for (int i = 0; i < 3; ++i) at[i] = -towards[i] * 10.0 * bounds_.radius();
    }
    newLight(source.mName.length ? source.mName.C_Str() : "light", at, colour,
             brightest > 0 ? std::min(brightest, 1.0f) : 1.0f)
        ->Parent = &node;
  }

  void addLightAbove() {
    const Point middle = bounds_.middle();
    const double r = bounds_.radius();
    // Screen-down is +y, so -3r is above the model; -2r in z is the side the framing camera looks
    // from, and +r in x sets the light off to one side.
    newLight("light above", {middle[0] + r, middle[1] - 3 * r, middle[2] - 2 * r}, 0xFFFFFF, 1.0f);
  }

  // A node's transform at a frame, and its world transform (its animation applied all the way
  // up).
  Matrix4 localAt(const aiNode& node, uint32_t frame) const {
    const aiNodeAnim* channel = channelOf(node);
    // The animated transform replaces the one at rest rather than adding to it.
    return engineMatrix(channel ? animation_->transformAt(*channel, node.mTransformation, frame)
                                : node.mTransformation,
                        options_.scale);
  }
  Matrix4 worldAt(const aiNode& node, uint32_t frame) const {
    // The recursion ends above the root with shift_, the same chain measure() follows, so a camera
    // stays in step with the centred model.
    return product(localAt(node, frame), node.mParent ? worldAt(*node.mParent, frame) : shift_);
  }

  bool movesInChain(const aiNode* node) const {
    // Includes the ancestors, since an animated parent carries a still camera along.
    for (; node != nullptr; node = node->mParent) {
      if (channelOf(*node)) return true;
    }
    return false;
  }

  // The first camera of the model where its node puts it, with a key at every frame when an
  // animation moves it; else one that frames the whole model.
  void addCamera() {
    CameraEntity& camera = records_.camera();
    Scene& scene = records_.scene();
    const aiNode* node =
        ai_.mNumCameras > 0 ? ai_.mRootNode->FindNode(ai_.mCameras[0]->mName) : nullptr;
    if (ai_.mNumCameras > 1) drop("cameras after the first");
    // Also the way taken when the model has a camera but no node bears its name.
    if (node == nullptr) {
      const Point middle = bounds_.middle();
      const double r = bounds_.radius();
      // Half the vertical angle, the narrower one on a 4:3 view: atan(tan 30° / 1.333) is about
      // 23.4°.
      const double halfHeight =
          std::atan(std::tan(kDefaultFieldOfView / 2 * kPi / 180) / kFramedAspect);
      // The distance at which a sphere of radius r just fits the view, plus 5 percent: about 2.64
      // r.
      const double distance = r / std::sin(halfHeight) * 1.05;
      // Raised and set back; 0.35 and 0.94 form nearly a unit vector, so the camera keeps that
      // distance from the middle.
      const Point from{middle[0], middle[1] - 0.35 * distance, middle[2] - 0.94 * distance};
      records_.setPose(camera, cameraPose(cameraFrame(from, difference(middle, from), {0, 1, 0})));
      camera.FieldOfView = kDefaultFieldOfView;
      // At a distance of 2.64 r the planes lie at about 0.82 r and 14.6 r, on either side of the
      // whole sphere. The floor keeps the near plane above zero for tiny models.
      scene.NearPlane = float(std::max(1e-3, (distance - r) * 0.5));
      scene.FarPlane = float((distance + r) * 4);
      return;
    }
    const aiCamera& source = *ai_.mCameras[0];
    // Both are directions, so the import scale is left out; only the position takes it. `up` is
    // negated below because cameraFrame wants down.
    const Point look = enginePoint(source.mLookAt, 1.0), up = enginePoint(source.mUp, 1.0);
    const Matrix4 local =
        cameraFrame(enginePoint(source.mPosition, options_.scale), look, difference({0, 0, 0}, up));
    const auto poseAt = [&](uint32_t frame) {
      return cameraPose(product(local, worldAt(*node, frame)));
    };
    records_.setPose(camera, poseAt(0));
    // The camera gets world poses with the whole chain folded in. Joints turning at different
    // times do not blend into one simple motion between sparse keys, so every frame is keyed
    // whatever options_.everyFrame says.
    if (movesInChain(node)) addMotionKeys(camera, everyFrame(), poseAt);
    // Assimp's importers give the whole horizontal angle, whatever its documentation says.
    camera.FieldOfView =
        source.mHorizontalFOV > 0 ? float(source.mHorizontalFOV * 180 / kPi) : kDefaultFieldOfView;
    // Taken only as a sensible pair; otherwise the scene's planes are left untouched here.
    if (source.mClipPlaneNear > 0 && source.mClipPlaneFar > source.mClipPlaneNear) {
      scene.NearPlane = float(source.mClipPlaneNear * options_.scale);
      scene.FarPlane = float(source.mClipPlaneFar * options_.scale);
    }
  }

  // Bytes enough for the scene file: each chunk's header and fields, the names, and the
  // vertices, faces and keys at their record sizes.
  size_t room() const {
    // 2 entities, 10 name bytes, 100 vertices and 50 faces without keys give 4096 + 1536 + 40 +
    // 2000 + 2000 = 9672. The + 1 makes up for the camera, which entities_ leaves out. Code that
    // adds records must raise the matching counter, or this falls short.
    return 4096 + 512 * size_t(entities_ + 1) + 4 * nameBytes_ + 20 * vertices_ + 40 * faceCount_ +
           56 * keys_;
  }

  SceneRecords records_;
  const ModelFile& model_;
  // Points into the model, so the ModelFile must outlive the import.
  const aiScene& ai_;
  const std::string prefix_;
  const ImportOptions options_;
  std::unique_ptr<NodeAnimation> animation_;
  uint32_t lastFrame_ = 0;
  Matrix4 shift_ = identityMatrix4();
  Bounds bounds_;
  size_t vertices_ = 0, faceCount_ = 0, keys_ = 0, nameBytes_ = 0;
  uint32_t entities_ = 0, lights_ = 0;
  std::set<std::string> names_, dropped_;
  std::map<std::string, Map*> maps_;
  std::map<unsigned, Surface> surfaces_;
  std::vector<MapPicture> pictures_;
};

}  // namespace

ImportedScene importModel(ModuleHost& engine, const ModelFile& model, const std::string& mapPrefix,
                          const ImportOptions& options) {
  // A fresh importer for each call: run() fills the members as it goes and moves the pictures out
  // at the end, so it is not meant to run twice on one object.
  return ModelImport(engine, model, mapPrefix, options).run();
}

}  // namespace xelk::tools
