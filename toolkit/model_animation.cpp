// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/model_animation.h"

#include <algorithm>
#include <cmath>

namespace xelk::tools {

namespace {

// The value of a track of keys at `ticks`; `rest` when it has none.
template <typename Key, typename Value, typename Blend>
Value trackAt(const Key* keys, unsigned count, double ticks, const Value& rest, Blend blend) {
  if (count == 0) return rest;
  if (ticks <= keys[0].mTime) return keys[0].mValue;
  // Finds the first key later than `ticks`; the key before it is then at or before `ticks`, which
  // keeps t from 0 up to 1. With keys at 10 and 20, ticks 15 gives t = 0.5. This relies on keys in
  // ascending time.
  for (unsigned i = 1; i < count; ++i) {
    if (ticks < keys[i].mTime) {
      const double span = keys[i].mTime - keys[i - 1].mTime;
      const float t = span > 0 ? float((ticks - keys[i - 1].mTime) / span) : 0.0f;
      return blend(keys[i - 1].mValue, keys[i].mValue, t);
    }
  }
  return keys[count - 1].mValue;
}

aiVector3D linear(const aiVector3D& a, const aiVector3D& b, float t) { return a + (b - a) * t; }

aiQuaternion spherical(const aiQuaternion& a, const aiQuaternion& b, float t) {
  aiQuaternion out;
  aiQuaternion::Interpolate(out, a, b, t);
  // Brought back to unit length, so that the matrix built from it carries no stray scale.
  return out.Normalize();
}

}  // namespace

// Keeps a reference to the animation, which must outlive this object.
NodeAnimation::NodeAnimation(const aiAnimation& animation, uint32_t frameRate)
    : animation_(animation),
      frameRate_(frameRate),
      ticksPerSecond_(animation.mTicksPerSecond > 0 ? animation.mTicksPerSecond : frameRate) {}

const aiNodeAnim* NodeAnimation::channel(const aiString& node) const {
  for (unsigned i = 0; i < animation_.mNumChannels; ++i) {
    if (animation_.mChannels[i]->mNodeName == node) return animation_.mChannels[i];
  }
  return nullptr;
}

aiMatrix4x4 NodeAnimation::transformAt(const aiNodeAnim& channel, const aiMatrix4x4& rest,
                                       uint32_t frame) const {
  aiVector3D scaling, position;
  aiQuaternion rotation;
  rest.Decompose(scaling, rotation, position);
  // Frame 25 at 25 frames and 1000 ticks per second is tick 1000. The cast comes first so that the
  // division is not a whole-number one.
  const double ticks = double(frame) / frameRate_ * ticksPerSecond_;
  return aiMatrix4x4(
      trackAt(channel.mScalingKeys, channel.mNumScalingKeys, ticks, scaling, linear),
      trackAt(channel.mRotationKeys, channel.mNumRotationKeys, ticks, rotation, spherical),
      trackAt(channel.mPositionKeys, channel.mNumPositionKeys, ticks, position, linear));
}

uint32_t NodeAnimation::frameOf(double ticks) const {
  // The inverse of the step in transformAt, with times before 0 moved to frame 0. At 25 frames and
  // 1000 ticks per second a key at tick 50 is 1.25, so frame 1, and transformAt then samples it at
  // tick 40.
  return uint32_t(std::lround(std::max(0.0, ticks) / ticksPerSecond_ * frameRate_));
}

std::set<uint32_t> NodeAnimation::keyFrames(const aiNodeAnim& channel) const {
  // A set, so keys that round to the same frame give one entry, and the frames come out ascending.
  std::set<uint32_t> frames;
  for (unsigned i = 0; i < channel.mNumPositionKeys; ++i)
    frames.insert(frameOf(channel.mPositionKeys[i].mTime));
  for (unsigned i = 0; i < channel.mNumRotationKeys; ++i)
    frames.insert(frameOf(channel.mRotationKeys[i].mTime));
  for (unsigned i = 0; i < channel.mNumScalingKeys; ++i)
    frames.insert(frameOf(channel.mScalingKeys[i].mTime));
  return frames;
}

uint32_t NodeAnimation::lastFrame() const {
  uint32_t last = 0;
  for (unsigned i = 0; i < animation_.mNumChannels; ++i) {
    const std::set<uint32_t> frames = keyFrames(*animation_.mChannels[i]);
    // The set is sorted, so its last entry is the channel's latest frame; without any keys the
    // result stays 0.
    if (!frames.empty()) last = std::max(last, *frames.rbegin());
  }
  return last;
}

}  // namespace xelk::tools
