// SPDX-License-Identifier: GPL-2.0-or-later
// Node animation imported as motion keys: the assimp test models' animation samples, loaded
// back through the engine, give at each key the source's transform of that moment.
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "toolkit/model_animation.h"
#include "toolkit/model_file.h"
#include "toolkit/model_import.h"
#include "toolkit/model_pose.h"
#include "toolkit/model_space.h"
#include "toolkit/png_file.h"
#include "toolkit/scene_file.h"
#include "xelk/entity.h"
#include "xelk/keyframe.h"
#include "xelk/scene.h"

namespace {

using namespace xelk::tools;

const std::string kModels = "/usr/share/assimp/models/";

// Matrices agree to a part in 10^4 of their size, the engine's keys being single precision.
void expectSameTransform(const Matrix4& key, const Matrix4& source, const std::string& where) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(key[i][j], source[i][j], 1e-4 * std::max(1.0, std::fabs(source[i][j])))
          << where << ", element " << i << ", " << j;
    }
  }
}

Pose poseOf(const EntityKeyframe& key) {
  Pose pose;
  for (int i = 0; i < 3; ++i) {
    pose.position[i] = key.Position[i];
    pose.rotation[i] = key.Rotation[i];
    pose.scale[i] = key.Scale[i];
  }
  return pose;
}

class AnimatedModel {
 public:
  AnimatedModel(const std::string& file, bool everyFrame)
      : engine_(xelk::modulePath(XELK_ENGINE_MODULE_FILE)), model_(kModels + file) {
    ImportOptions options;
    options.everyFrame = everyFrame;
    const ImportedScene imported = importModel(engine_, model_, "anim", options);
    loaded_ = std::make_unique<LoadedScene>(engine_, file, imported.image, nullptr, true);
  }
  const aiScene& source() const { return model_.scene(); }
  Entity* entity(const aiString& name) const {
    for (Entity* e = loaded_->scene()->Entities; e != nullptr; e = e->Next) {
      if (name == aiString(e->Name)) return e;
    }
    return nullptr;
  }

 private:
  xelk::ModuleHost engine_;
  ModelFile model_;
  std::unique_ptr<LoadedScene> loaded_;
};

// The key at `frame` of the entity's motion track, or null.
const EntityKeyframe* keyAt(const Entity& entity, uint32_t frame) {
  for (Keyframe* key = entity.EntityKeys.First; key != nullptr; key = key->Next) {
    if (key->Frame == frame) return reinterpret_cast<const EntityKeyframe*>(key);
  }
  return nullptr;
}

// The value a track gives exactly at `frame` without interpolating: its key there, or its only
// key; nothing otherwise.
template <typename Key>
const Key* exactly(const Key* keys, unsigned count, uint32_t frame) {
  if (count == 1) return keys;
  for (unsigned k = 0; k < count; ++k) {
    if (keys[k].mTime == frame) return &keys[k];
  }
  return nullptr;
}

// Models whose animation counts time in frames: a motion key at each frame where the source
// has a key of any kind, nowhere else, holding the source's values of that frame.
TEST(ModelAnimation, EverySourceKeyIsAMotionKeyOfItsValue) {
  for (const char* file : {"3DS/RotatingCube.3DS", "3DS/CameraRollAnimWithChildObject.3ds"}) {
    const AnimatedModel model(file, false);
    const aiAnimation& animation = *model.source().mAnimations[0];
    ASSERT_EQ(animation.mTicksPerSecond, 0.0) << file << ": its ticks are not its frames";
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
      const aiNodeAnim& channel = *animation.mChannels[c];
      const Entity* entity = model.entity(channel.mNodeName);
      if (entity == nullptr) continue;  // the camera's node: the camera follows it
      std::set<uint32_t> frames;
      for (unsigned k = 0; k < channel.mNumPositionKeys; ++k)
        frames.insert(uint32_t(channel.mPositionKeys[k].mTime));
      for (unsigned k = 0; k < channel.mNumRotationKeys; ++k)
        frames.insert(uint32_t(channel.mRotationKeys[k].mTime));
      for (unsigned k = 0; k < channel.mNumScalingKeys; ++k)
        frames.insert(uint32_t(channel.mScalingKeys[k].mTime));
      std::set<uint32_t> keyed;
      for (Keyframe* key = entity->EntityKeys.First; key != nullptr; key = key->Next)
        keyed.insert(key->Frame);
      EXPECT_EQ(keyed, frames) << file << " " << channel.mNodeName.C_Str();
      uint32_t compared = 0;
      for (uint32_t frame : frames) {
        const auto* position = exactly(channel.mPositionKeys, channel.mNumPositionKeys, frame);
        const auto* rotation = exactly(channel.mRotationKeys, channel.mNumRotationKeys, frame);
        const auto* scaling = exactly(channel.mScalingKeys, channel.mNumScalingKeys, frame);
        const EntityKeyframe* key = keyAt(*entity, frame);
        if (!position || !rotation || !scaling || !key) continue;
        expectSameTransform(
            entityMatrix(poseOf(*key)),
            engineMatrix(aiMatrix4x4(scaling->mValue, rotation->mValue, position->mValue), 1.0),
            std::string(file) + " frame " + std::to_string(frame));
        ++compared;
      }
      EXPECT_GE(compared, 2u) << file << " " << channel.mNodeName.C_Str();
    }
  }
}

// Boxes turning a whole turn and more between keys, resampled at every frame: each frame's key
// is the source's transform at that moment, and each angle moves less than half a turn from
// one key to the next, so linear keys turn the short way.
TEST(ModelAnimation, ResampledKeysFollowTheSourceEveryFrame) {
  const char* file = "Collada/anims_with_full_rotations_between_keys.DAE";
  const AnimatedModel model(file, true);
  const aiAnimation& animation = *model.source().mAnimations[0];
  const NodeAnimation sampled(animation, kImportFrameRate);
  uint32_t checked = 0;
  for (unsigned c = 0; c < animation.mNumChannels; ++c) {
    const aiNodeAnim& channel = *animation.mChannels[c];
    const Entity* entity = model.entity(channel.mNodeName);
    ASSERT_NE(entity, nullptr) << channel.mNodeName.C_Str();
    const aiNode* node = model.source().mRootNode->FindNode(channel.mNodeName);
    const EntityKeyframe* previous = nullptr;
    for (uint32_t frame = 0; frame <= sampled.lastFrame(); ++frame) {
      const EntityKeyframe* key = keyAt(*entity, frame);
      ASSERT_NE(key, nullptr) << channel.mNodeName.C_Str() << " frame " << frame;
      expectSameTransform(
          entityMatrix(poseOf(*key)),
          engineMatrix(sampled.transformAt(channel, node->mTransformation, frame), 1.0),
          std::string(channel.mNodeName.C_Str()) + " frame " + std::to_string(frame));
      for (int i = 0; previous != nullptr && i < 3; ++i) {
        EXPECT_LE(std::fabs(key->Rotation[i] - previous->Rotation[i]), 180.0f);
      }
      previous = key;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0u);
}

// The camera of a rolling camera animation: at every frame a key whose view looks along the
// source camera's direction with its up, from its place, as the animation moves its node.
TEST(ModelAnimation, TheCameraFollowsItsAnimatedNode) {
  const char* file = "3DS/CameraRollAnim.3ds";
  xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
  const ModelFile model(kModels + file);
  const ImportedScene imported = importModel(engine, model, "roll", ImportOptions{});
  const LoadedScene loaded(engine, file, imported.image, nullptr, true);
  const aiScene& source = model.scene();
  const aiCamera& camera = *source.mCameras[0];
  const NodeAnimation sampled(*source.mAnimations[0], kImportFrameRate);
  const CameraEntity& engineCamera = *loaded.scene()->Camera;
  uint32_t keys = 0;
  for (Keyframe* key = engineCamera.EntityKeys.First; key != nullptr; key = key->Next) ++keys;
  EXPECT_EQ(keys, sampled.lastFrame() + 1);
  for (uint32_t frame : {0u, 30u, 60u, 120u}) {
    Matrix4 world = identityMatrix4();
    for (const aiNode* node = source.mRootNode->FindNode(camera.mName); node;
         node = node->mParent) {
      const aiNodeAnim* channel = sampled.channel(node->mName);
      world = product(
          world, engineMatrix(channel ? sampled.transformAt(*channel, node->mTransformation, frame)
                                      : node->mTransformation,
                              1.0));
    }
    const auto inWorld = [&](const aiVector3D& v, double w) {
      const Point p = enginePoint(v, 1.0);
      Point out;
      for (int j = 0; j < 3; ++j)
        out[j] = p[0] * world[0][j] + p[1] * world[1][j] + p[2] * world[2][j] + w * world[3][j];
      return out;
    };
    const Matrix4 view = cameraMatrix(poseOf(*keyAt(engineCamera, frame)));
    const Point forward = inWorld(camera.mLookAt, 0), up = inWorld(camera.mUp, 0),
                at = inWorld(camera.mPosition, 1);
    const double forwardLength =
        std::sqrt(forward[0] * forward[0] + forward[1] * forward[1] + forward[2] * forward[2]);
    const double upLength = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(view[2][j], forward[j] / forwardLength, 1e-4) << "forward, frame " << frame;
      EXPECT_NEAR(view[1][j], -up[j] / upLength, 1e-4) << "down, frame " << frame;
      EXPECT_NEAR(view[3][j], at[j], 1e-3 * std::max(1.0, std::fabs(at[j])))
          << "place, frame " << frame;
    }
  }
}

// A model written for a test into a folder of its own.
class WrittenModel {
 public:
  WrittenModel() {
    std::string pattern = (std::filesystem::temp_directory_path() / "xelk-model-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
  }
  ~WrittenModel() { std::filesystem::remove_all(folder_); }
  std::string file(const std::string& name, const std::string& text) const {
    const std::string path = (folder_ / name).string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fputs(text.c_str(), out);
    std::fclose(out);
    return path;
  }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

 private:
  std::filesystem::path folder_;
};

// Imported and loaded back (maps by name only), with the options.
struct Imported {
  xelk::ModuleHost engine{xelk::modulePath(XELK_ENGINE_MODULE_FILE)};
  std::unique_ptr<LoadedScene> loaded;
  Imported(const std::string& path, const ImportOptions& options) {
    const ModelFile model(path);
    const ImportedScene imported = importModel(engine, model, "m", options);
    loaded = std::make_unique<LoadedScene>(engine, path, imported.image, nullptr, true);
  }
  const ObjectEntity& object() const {
    for (Entity* e = loaded->scene()->Entities; e != nullptr; e = e->Next) {
      if (e->Kind == XELK_KindObject) return *static_cast<const ObjectEntity*>(e);
    }
    throw std::logic_error("no object");
  }
};

// A textured quad of 4 × 2 in the xy plane without texture coordinates.
std::string texturedQuad(const WrittenModel& folder) {
  const std::vector<uint8_t> rgb(4 * 4 * 3, 200);
  writeRgbPng(folder.path("t.png"), 4, 4, rgb.data());
  folder.file("q.mtl", "newmtl m\nmap_Kd t.png\n");
  return folder.file("q.obj",
                     "mtllib q.mtl\nv 0 0 0\nv 4 0 0\nv 4 2 0\nv 0 2 0\nusemtl m\nf 1 2 3 4\n");
}

// The map over the quad once: planar along z by default (its shortest side), columns from −128
// at the left to 128 at the right, rows from −128 at the top to 128 at the bottom.
TEST(ModelMapping, ATexturedMeshWithoutCoordinatesIsMappedOverItsBounds) {
  const WrittenModel folder;
  const Imported quad(texturedQuad(folder), ImportOptions{});
  const ObjectEntity& object = quad.object();
  ASSERT_EQ(object.FaceCount, 2u);
  for (uint32_t f = 0; f < object.FaceCount; ++f) {
    const Face& face = object.Faces[f];
    for (int k = 0; k < 3; ++k) {
      const float* p = face.Vert[k]->Position;  // the engine's y runs down
      EXPECT_FLOAT_EQ(face.TexCoord[2 * k + 1], (p[0] - 2.0f) * 64.0f) << "column, corner " << k;
      EXPECT_FLOAT_EQ(face.TexCoord[2 * k], (p[1] + 1.0f) * 128.0f) << "row, corner " << k;
    }
  }
}

// A cylinder about y chosen by hand: the quad's left and right edges lie half a turn apart
// around its middle, every row is the height over the height of a texel.
TEST(ModelMapping, TheProjectionAndAxisAreThoseAskedFor) {
  const WrittenModel folder;
  ImportOptions options;
  options.projection = XELK_MapCylindrical;
  options.axis = XELK_MapAxisY;
  const Imported quad(texturedQuad(folder), options);
  const ObjectEntity& object = quad.object();
  for (uint32_t f = 0; f < object.FaceCount; ++f) {
    const Face& face = object.Faces[f];
    for (int k = 0; k < 3; ++k) {
      const float* p = face.Vert[k]->Position;
      EXPECT_NEAR(face.TexCoord[2 * k + 1], p[0] < 2.0f ? 64.0f : -64.0f, 1e-3) << "corner " << k;
      EXPECT_NEAR(face.TexCoord[2 * k], (p[1] + 1.0f) * 128.0f, 1e-3) << "corner " << k;
    }
  }
}

// --scale multiplies every length; --center moves the middle of the bounds to the origin
// through the root's position.
TEST(ModelPlacement, ScaleAndCentreMoveTheWholeModel) {
  const WrittenModel folder;
  const std::string model =
      folder.file("c.obj", "v 2 3 4\nv 4 3 4\nv 4 5 4\nv 2 5 6\nf 1 2 3\nf 1 3 4\n");
  ImportOptions options;
  options.scale = 2.0f;
  options.center = true;
  const Imported placed(model, options);
  const Entity& root = *placed.loaded->scene()->Entities;
  EXPECT_EQ(root.Parent, nullptr);
  const float expected[3] = {-6.0f, 8.0f, 10.0f};  // −(3, 4, 5) × 2, y and z turned
  for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(root.Position[axis], expected[axis]);
  const float* first = placed.object().Vertices[0].Position;
  EXPECT_FLOAT_EQ(first[0], 4.0f);
  EXPECT_FLOAT_EQ(first[1], -6.0f);
  EXPECT_FLOAT_EQ(first[2], -8.0f);
}

}  // namespace
