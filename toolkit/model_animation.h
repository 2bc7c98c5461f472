// SPDX-License-Identifier: GPL-2.0-or-later
// A model's node animation as the importer samples it: the local transform of an animated node
// at any time (positions and scales linear, rotations spherical between the keys, the first
// and last key held outside them), and the frames its keys fall on at the scene's frame rate.
#pragma once

#include <assimp/anim.h>
#include <assimp/matrix4x4.h>

#include <cstdint>
#include <set>

namespace xelk::tools {

class NodeAnimation {
 public:
  // `ticksPerSecond` 0 (the model does not say) counts as the frame rate.
  NodeAnimation(const aiAnimation& animation, uint32_t frameRate);

  // The node's channel, or null when the animation does not move it.
  const aiNodeAnim* channel(const aiString& node) const;

  // The local transform of the channel's node at a frame of the scene; kinds of key the channel
  // lacks keep the node's `rest` transform.
  aiMatrix4x4 transformAt(const aiNodeAnim& channel, const aiMatrix4x4& rest, uint32_t frame) const;

  // The frames of the channel's keys, rounded to whole frames.
  std::set<uint32_t> keyFrames(const aiNodeAnim& channel) const;
  // The frame of the last key of any channel.
  uint32_t lastFrame() const;

 private:
  uint32_t frameOf(double ticks) const;

  const aiAnimation& animation_;
  uint32_t frameRate_;
  double ticksPerSecond_;
};

}  // namespace xelk::tools
