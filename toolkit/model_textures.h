// SPDX-License-Identifier: GPL-2.0-or-later
// The texture pictures of a model, from files beside it or embedded in it, in any format
// stb_image reads (PNG, JPEG, TGA, BMP, ...), as square maps of a power-of-two side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct aiScene;

namespace xelk::tools {

// The side of the maps made: 256 texels, the size the CLUT8 members sample and the wrap of
// every texture coordinate.
inline constexpr uint32_t kModelMapSide = 256;

// The picture the material names by `reference`: "*N" or a name of an embedded texture, else
// a file relative to the model's folder (a Windows path too). Returns kModelMapSide² colours
// 0x00RRGGBB, row after row, the picture scaled by averaging the texels each covers. Throws
// CommandError naming the file (or the model, for an embedded picture) when it cannot be read.
std::vector<uint32_t> textureTexels(const aiScene& scene, const std::string& modelPath,
                                    const std::string& reference);

}  // namespace xelk::tools
