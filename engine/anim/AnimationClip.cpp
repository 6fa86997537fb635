/*
 * Converts a glTF animation into keyed tracks and samples them at a given time. Loading a source
 * replaces the tracks and length, then drops the source, so the conversion happens once. Played
 * time is first mapped into the clip, then each track blends the two keys around it. Keys must be
 * in ascending time order, because the lookup is a binary search.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace hush {
namespace {

// Index of the last key at or before t, and the blend towards the next one.
template <class F>
auto sample(const std::vector<AnimationKey>& keys, float t, F blend) -> decltype(blend(keys[0], keys[0], 0.0f)) {
  if (keys.size() == 1 || t <= keys.front().time) return blend(keys.front(), keys.front(), 0.0f);
  if (t >= keys.back().time) return blend(keys.back(), keys.back(), 0.0f);
  // The early returns ensure a key on both sides. With keys at 0, 1 and 3, t = 1.5 gives a = 1, b
  // = 3 and a blend of 0.25.
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimationKey& k) { return v < k.time; });
  const AnimationKey& b = *next;
  const AnimationKey& a = *(next - 1);
  const float span = b.time - a.time;
  return blend(a, b, span > 1e-6f ? (t - a.time) / span : 1.0f);
}

}  // namespace

Vec3 AnimationTrack::sampleVector(float time) const {
  if (keys.empty()) return property == AnimatedProperty::Scale ? Vec3(1) : Vec3(0);
  return sample(keys, time,
                [](const AnimationKey& a, const AnimationKey& b, float f) { return glm::mix(a.value, b.value, f); });
}

Quat AnimationTrack::sampleRotation(float time) const {
  if (keys.empty()) return Quat(1, 0, 0, 0);
  return sample(keys, time, [](const AnimationKey& a, const AnimationKey& b, float f) {
    // Blended as quaternions, since mixing raw angles could swing between two angle sets that mean
    // the same orientation.
    return math::slerp(math::euler(a.value), math::euler(b.value), f);
  });
}

void AnimationClip::takeSource() {
  if (!source) return;
  tracks.clear();
  for (const GltfChannel& ch : source->channels) {
    AnimationTrack t;
    t.path = ch.target;
    t.property = ch.path == GltfChannel::Translation ? AnimatedProperty::Position
                 : ch.path == GltfChannel::Rotation  ? AnimatedProperty::Rotation
                                                     : AnimatedProperty::Scale;
    // Step keys 5 at 0 and 8 at 1 become 5 at 0, 5 at 0.9999 and 8 at 1. The max keeps order when
    // keys lie closer than 1e-4.
    for (std::size_t k = 0; k < ch.times.size(); ++k) {
      const Vec4& v = ch.values[k];
      const Vec3 value =
          t.property == AnimatedProperty::Rotation ? math::eulerAngles(Quat(v.w, v.x, v.y, v.z)) : Vec3(v.x, v.y, v.z);
      // A step key holds until the next: a copy just before it ends the hold.
      if (ch.step && k > 0) t.keys.push_back({std::max(ch.times[k] - 1e-4f, ch.times[k - 1]), t.keys.back().value});
      t.keys.push_back({ch.times[k], value});
    }
    tracks.push_back(std::move(t));
  }
  length = source->length;
  source.reset();
}

float AnimationClip::localTime(float played) const {
  if (length <= 1e-6f) return 0.0f;
  if (!loop) return std::min(played, length);
  // With length 2, played 5 gives 1, and exactly 2 wraps to 0.
  return std::fmod(played, length);
}

}  // namespace hush
