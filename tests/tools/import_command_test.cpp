// SPDX-License-Identifier: GPL-2.0-or-later
// `xelk import` run as a user runs it, on the assimp test models of every format: the scene
// file holds an entity for each node, mesh and light of the model and its triangles as assimp
// counts them after its own triangulation, loads back, and renders a picture that shows the
// model; a textured model matches its reviewed reference picture.
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/png_picture.h"
#include "tests/tools/run_tool.h"
#include "toolkit/file_bytes.h"
#include "toolkit/model_file.h"
#include "toolkit/model_import.h"
#include "toolkit/png_file.h"
#include "toolkit/scene_file.h"
#include "xelk/entity.h"
#include "xelk/scene.h"

namespace {

using tooltest::Outcome;
using tooltest::runXelk;
using tooltest::TempDir;

const std::string kModels = "/usr/share/assimp/models/";

// The share of a picture's pixels that must differ from the background for the model to show.
constexpr double kShownShare = 0.02;

struct ModelRow {
  const char* name;
  const char* file;
};

void PrintTo(const ModelRow& row, std::ostream* out) { *out << row.name; }

// What the scene file must hold by assimp's own count: an entity for each node, for each mesh
// of a node after its first, and for each light (or the light the importer adds); the
// triangles of every mesh each time a node uses it.
struct Counts {
  uint32_t entities = 0, triangles = 0;
};

void countNode(const aiScene& scene, const aiNode& node, Counts& counts) {
  counts.entities += 1 + (node.mNumMeshes > 1 ? node.mNumMeshes - 1 : 0);
  for (unsigned m = 0; m < node.mNumMeshes; ++m) {
    const aiMesh& mesh = *scene.mMeshes[node.mMeshes[m]];
    for (unsigned f = 0; f < mesh.mNumFaces; ++f)
      counts.triangles += mesh.mFaces[f].mNumIndices == 3;
  }
  for (unsigned c = 0; c < node.mNumChildren; ++c) countNode(scene, *node.mChildren[c], counts);
}

Counts assimpCounts(const std::string& path) {
  const xelk::tools::ModelFile model(path);
  Counts counts;
  countNode(model.scene(), *model.scene().mRootNode, counts);
  uint32_t lights = 0;
  for (unsigned l = 0; l < model.scene().mNumLights; ++l)
    lights += model.scene().mLights[l]->mType != aiLightSource_AMBIENT;
  counts.entities += lights > 0 ? lights : 1;
  return counts;
}

Counts sceneCounts(const std::string& path) {
  xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
  const xelk::tools::LoadedScene loaded(engine, path, xelk::tools::readFileBytes(path, 1u << 28),
                                        nullptr, true);
  Counts counts;
  for (const Entity* entity = loaded.scene()->Entities; entity != nullptr; entity = entity->Next) {
    ++counts.entities;
    if (entity->Kind == XELK_KindObject)
      counts.triangles += static_cast<const ObjectEntity*>(entity)->FaceCount;
  }
  EXPECT_EQ(counts.entities, loaded.scene()->EntityCount);
  return counts;
}

// The RGB15 background as the picture widens it.
std::array<uint8_t, 3> backgroundPixel() {
  std::array<uint8_t, 3> pixel;
  for (int c = 0; c < 3; ++c) {
    const uint32_t five = (xelk::tools::kImportBackground >> (16 - 8 * c) & 0xFF) >> 3;
    pixel[c] = uint8_t(five << 3 | five >> 2);
  }
  return pixel;
}

double shownShare(const PngPicture& picture) {
  const std::vector<uint8_t> rgb = picture.rgb();
  const std::array<uint8_t, 3> background = backgroundPixel();
  size_t shown = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    shown += rgb[i] != background[0] || rgb[i + 1] != background[1] || rgb[i + 2] != background[2];
  return double(shown) / (double(picture.width) * picture.height);
}

class ImportedModels : public testing::TestWithParam<ModelRow> {};

TEST_P(ImportedModels, HoldTheModelsEntitiesAndTrianglesLoadBackAndShowTheModel) {
  const ModelRow& row = GetParam();
  TempDir dir;
  const std::string model = kModels + row.file, scene = dir.file("scene.xelk");
  const Outcome imported = runXelk("import " + model + " -o " + scene);
  ASSERT_EQ(imported.exitCode, 0) << (imported.errorLines.empty() ? "" : imported.errorLines[0]);
  // Standard output tells the files written, the scene file last, and nothing else (assimp's
  // log included).
  EXPECT_TRUE(imported.out.ends_with(scene + "\n")) << imported.out;
  std::istringstream written(imported.out);
  for (std::string line; std::getline(written, line);) {
    EXPECT_TRUE(line == scene || (line.starts_with(dir.file("scene-")) && line.ends_with(".iff")))
        << line;
  }
  for (const std::string& line : imported.errorLines)
    EXPECT_NE(line.find(": warning: dropped "), std::string::npos) << line;

  const Counts expected = assimpCounts(model), actual = sceneCounts(scene);
  EXPECT_EQ(actual.entities, expected.entities);
  EXPECT_EQ(actual.triangles, expected.triangles);

  const Outcome rendered =
      runXelk("render " + scene + " --model rgb15 --size 160x120 -o " + dir.file("scene.png"));
  ASSERT_EQ(rendered.exitCode, 0) << (rendered.errorLines.empty() ? "" : rendered.errorLines[0]);
  EXPECT_GE(shownShare(readPngOrFail(dir.file("scene.png"))), kShownShare);
}

INSTANTIATE_TEST_SUITE_P(
    TestModels, ImportedModels,
    testing::Values(
        ModelRow{"ObjTexturedSpider", "OBJ/spider.obj"}, ModelRow{"ObjBox", "OBJ/box.obj"},
        ModelRow{"ThreeDsRock", "3DS/fels.3ds"},
        ModelRow{"ThreeDsTexturedCube", "3DS/cube_with_diffuse_texture.3DS"},
        ModelRow{"LwoTexturedBox", "LWO/LWO2/boxuv.lwo"},
        ModelRow{"LwoHierarchy", "LWO/LWO2/hierarchy.lwo"},
        ModelRow{"GltfTexturedBox", "glTF2/BoxTextured-glTF/BoxTextured.gltf"},
        ModelRow{"GltfEmbeddedPicture", "glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf"},
        ModelRow{"GlbEngine", "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb"},
        ModelRow{"GlbTexturedBox", "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb"},
        ModelRow{"FbxBox", "FBX/box.fbx"}, ModelRow{"FbxNamedCubes", "FBX/cubes_with_names.fbx"},
        ModelRow{"FbxTransparentCube", "FBX/phong_cube.fbx"},
        ModelRow{"ColladaDuck", "Collada/duck.dae"},
        ModelRow{"ColladaInstancedTeapots", "Collada/teapot_instancenodes.DAE"},
        ModelRow{"ColladaLights", "Collada/lights.dae"}, ModelRow{"PlyCube", "PLY/cube.ply"},
        ModelRow{"PlyWuson", "PLY/Wuson.ply"}, ModelRow{"StlSpider", "STL/Spider_binary.stl"},
        ModelRow{"StlMaxExport", "STL/3DSMaxExport.STL"},
        ModelRow{"XBinaryCube", "X/test_cube_binary.x"}, ModelRow{"XSkinnedWuson", "X/Testwuson.X"},
        ModelRow{"Ms3dJeep", "MS3D/jeep1.ms3d"}, ModelRow{"Ms3dSpheres", "MS3D/twospheres.ms3d"},
        ModelRow{"AcWuson", "AC/Wuson.ac"}, ModelRow{"B3dWuson", "B3D/WusonBlitz.b3d"},
        ModelRow{"ThreeMfBox", "3MF/box.3mf"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the engine has no notion of is dropped with one warning line each, and the import goes
// on; the scene file is still written.
TEST(ImportCommand, TellsWhatItDropsOnceEach) {
  TempDir dir;
  const Outcome outcome = runXelk("import " + kModels + "X/Testwuson.X -o " + dir.file("w.xelk"));
  EXPECT_EQ(outcome.exitCode, 0);
  const std::string model = kModels + "X/Testwuson.X";
  EXPECT_EQ(
      outcome.errorLines,
      (std::vector<std::string>{
          "xelk: " + model +
              ": warning: dropped animations after the first, which the engine has no notion of",
          "xelk: " + model +
              ": warning: dropped skinning (bones and their weights), which the engine has no "
              "notion of"}));
  EXPECT_EQ(outcome.out, dir.file("w.xelk") + "\n");
}

// `-o -` writes the scene file to standard output, and nothing else there.
TEST(ImportCommand, WritesTheSceneToStandardOutput) {
  TempDir dir;
  const std::string model = kModels + "OBJ/box.obj";
  ASSERT_EQ(runXelk("import " + model + " -o " + dir.file("box.xelk")).exitCode, 0);
  const Outcome outcome = runXelk("import " + model + " -o -");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(outcome.errorLines.empty());
  EXPECT_EQ(outcome.out, tooltest::readText(dir.file("box.xelk")));
}

// A textured model without a camera or a light shown by the camera and the light the importer
// adds, its picture resampled into an ILBM map beside the scene file (the reference reviewed by
// eye; XELK_REGENERATE_REFERENCES=1 writes it anew).
TEST(ImportCommand, ATexturedModelMatchesTheReviewedReference) {
  const std::string reference = std::string(XELK_TEST_SOURCE_DIR) + "/import_spider_160x120.png";
  TempDir dir;
  const Outcome imported =
      runXelk("import " + kModels + "OBJ/spider.obj -o " + dir.file("spider.xelk"));
  ASSERT_EQ(imported.exitCode, 0);
  std::string written;
  for (const char* map : {"0", "1", "2", "3"})
    written += dir.file(std::string("spider-") + map + ".iff") + "\n";
  EXPECT_EQ(imported.out, written + dir.file("spider.xelk") + "\n");
  const std::string picture = dir.file("spider.png");
  ASSERT_EQ(runXelk("render " + dir.file("spider.xelk") + " --size 160x120 -o " + picture).exitCode,
            0);
  if (const char* regenerate = std::getenv("XELK_REGENERATE_REFERENCES");
      regenerate && *regenerate == '1') {
    std::filesystem::copy_file(picture, reference,
                               std::filesystem::copy_options::overwrite_existing);
  }
  const PngPicture expected = readPngOrFail(reference), actual = readPngOrFail(picture);
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.palette, expected.palette);
  EXPECT_TRUE(actual.samples == expected.samples) << "the pixels differ from " << reference;
}

}  // namespace
