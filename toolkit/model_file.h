// SPDX-License-Identifier: GPL-2.0-or-later
// 3D models read through assimp: every format it knows, meshes triangulated with their shared
// vertices joined, points and lines left out, texture coordinates made from the other mapping
// kinds a format may give. Assimp's log stays off.
#pragma once

#include <memory>
#include <string>

struct aiScene;
namespace Assimp {
class Importer;
}

namespace xelk::tools {

// The post-processing steps models are read with.
unsigned modelReadSteps();

class ModelFile {
 public:
  // Throws CommandError naming the path when the file cannot be opened, assimp cannot read it,
  // or it holds no face to draw.
  explicit ModelFile(const std::string& path);
  ~ModelFile();
  ModelFile(const ModelFile&) = delete;
  ModelFile& operator=(const ModelFile&) = delete;

  const aiScene& scene() const { return *scene_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::unique_ptr<Assimp::Importer> importer_;
  const aiScene* scene_ = nullptr;
};

}  // namespace xelk::tools
