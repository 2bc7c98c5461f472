// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/model_textures.h"

#include <assimp/scene.h>
#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "toolkit/command_error.h"
#include "toolkit/file_bytes.h"

namespace xelk::tools {

namespace {

// The most bytes of a texture file read.
constexpr size_t kLargestTextureFile = size_t{64} << 20;

struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> colours;  // 0x00RRGGBB
};

Picture decoded(const uint8_t* bytes, size_t size, const std::string& file) {
  int width = 0, height = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes, int(std::min<size_t>(size, INT32_MAX)), &width, &height,
                            &channels, 3),
      stbi_image_free);
  if (!pixels) {
    throw CommandError(file,
                       std::string("cannot read the texture picture: ") + stbi_failure_reason());
  }
  Picture picture{uint32_t(width), uint32_t(height), {}};
  picture.colours.resize(size_t(width) * height);
  for (size_t i = 0; i < picture.colours.size(); ++i) {
    const stbi_uc* rgb = pixels.get() + 3 * i;
    picture.colours[i] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
  }
  return picture;
}

Picture embedded(const aiTexture& texture, const std::string& modelPath) {
  if (texture.mHeight == 0) {  // the file's bytes, mWidth of them
    return decoded(reinterpret_cast<const uint8_t*>(texture.pcData), texture.mWidth, modelPath);
  }
  Picture picture{texture.mWidth, texture.mHeight, {}};
  picture.colours.resize(size_t(texture.mWidth) * texture.mHeight);
  for (size_t i = 0; i < picture.colours.size(); ++i) {
    const aiTexel& t = texture.pcData[i];
    picture.colours[i] = uint32_t(t.r) << 16 | uint32_t(t.g) << 8 | t.b;
  }
  return picture;
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// `name` in `folder`, or else an entry whose name differs from it only in the case of letters.
std::filesystem::path entryIn(const std::filesystem::path& folder,
                              const std::filesystem::path& name) {
  std::error_code error;
  const std::filesystem::path exact = folder / name;
  if (std::filesystem::exists(exact, error) || name == "." || name == "..") return exact;
  const std::string wanted = lowered(name.string());
  for (const auto& entry :
       std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    if (lowered(entry.path().filename().string()) == wanted)
      return folder / entry.path().filename();
  }
  return exact;
}

// The file a material names, relative to the model's folder even when it is written as an
// absolute path, its letters in any case (models made on other systems name their pictures
// loosely); else a file of its last part's name beside the model.
std::filesystem::path pictureFile(const std::string& modelPath, std::string reference) {
  std::replace(reference.begin(), reference.end(), '\\', '/');
  const std::filesystem::path folder = std::filesystem::path(modelPath).parent_path();
  std::error_code error;
  if (std::filesystem::exists(reference, error)) return reference;
  std::filesystem::path found = folder;
  for (const auto& part : std::filesystem::path(reference).relative_path())
    found = entryIn(found, part);
  if (std::filesystem::exists(found, error)) return found;
  const std::filesystem::path beside = entryIn(folder, std::filesystem::path(reference).filename());
  return std::filesystem::exists(beside, error) ? beside : folder / reference;
}

// Each texel of the square the mean of the picture's texels it covers (at least the nearest).
std::vector<uint32_t> scaledToMap(const Picture& picture) {
  std::vector<uint32_t> texels(size_t(kModelMapSide) * kModelMapSide);
  for (uint32_t y = 0; y < kModelMapSide; ++y) {
    const uint32_t y0 = y * picture.height / kModelMapSide;
    const uint32_t y1 = std::max(y0 + 1, (y + 1) * picture.height / kModelMapSide);
    for (uint32_t x = 0; x < kModelMapSide; ++x) {
      const uint32_t x0 = x * picture.width / kModelMapSide;
      const uint32_t x1 = std::max(x0 + 1, (x + 1) * picture.width / kModelMapSide);
      uint64_t sums[3] = {0, 0, 0};
      for (uint32_t sy = y0; sy < y1; ++sy) {
        for (uint32_t sx = x0; sx < x1; ++sx) {
          const uint32_t c = picture.colours[size_t(sy) * picture.width + sx];
          sums[0] += c >> 16 & 0xFF, sums[1] += c >> 8 & 0xFF, sums[2] += c & 0xFF;
        }
      }
      const uint64_t count = uint64_t(y1 - y0) * (x1 - x0);
      texels[size_t(y) * kModelMapSide + x] = uint32_t((sums[0] + count / 2) / count) << 16 |
                                              uint32_t((sums[1] + count / 2) / count) << 8 |
                                              uint32_t((sums[2] + count / 2) / count);
    }
  }
  return texels;
}

}  // namespace

std::vector<uint32_t> textureTexels(const aiScene& scene, const std::string& modelPath,
                                    const std::string& reference) {
  if (const aiTexture* texture = scene.GetEmbeddedTexture(reference.c_str())) {
    return scaledToMap(embedded(*texture, modelPath));
  }
  const std::string file = pictureFile(modelPath, reference).string();
  const std::vector<uint8_t> bytes = readFileBytes(file, kLargestTextureFile);
  return scaledToMap(decoded(bytes.data(), bytes.size(), file));
}

}  // namespace xelk::tools
