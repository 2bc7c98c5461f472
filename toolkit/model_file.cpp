// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/model_file.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <sys/stat.h>
#include <assimp/Importer.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "toolkit/command_error.h"

namespace xelk::tools {

namespace {

// Whether a face of the model has three corners or more, before anything is triangulated.
bool hasTriangles(const aiScene& scene) {
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh& mesh = *scene.mMeshes[m];
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      if (mesh.mFaces[f].mNumIndices >= 3) return true;
    }
  }
  return false;
}

}  // namespace

unsigned modelReadSteps() {
  return aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType |
         aiProcess_GenUVCoords | aiProcess_TransformUVCoords | aiProcess_ValidateDataStructure;
}

ModelFile::ModelFile(const std::string& path)
    : path_(path), importer_(std::make_unique<Assimp::Importer>()) {
  // Assimp tells a file it cannot open as a format it does not know: ask the system first.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    throw CommandError(path, std::string("cannot open: ") + std::strerror(errno));
  struct stat status {};
  const bool folder = fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
  std::fclose(file);
  if (folder) throw CommandError(path, "cannot read: Is a directory");
  importer_->SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  scene_ = importer_->ReadFile(path, 0);
  if (scene_ != nullptr && !hasTriangles(*scene_)) {
    throw CommandError(path, "holds no mesh (no triangle to draw)");
  }
  if (scene_ != nullptr) scene_ = importer_->ApplyPostProcessing(modelReadSteps());
  if (scene_ == nullptr) {
    throw CommandError(path,
                       std::string("not a model assimp reads: ") + importer_->GetErrorString());
  }
}

ModelFile::~ModelFile() = default;

}  // namespace xelk::tools
