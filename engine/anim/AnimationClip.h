#pragma once
// Keyframed clips that animate the local placement of an object and its
// children, as level data describes them:
//   {"name": "walk", "length": 1.0, "loop": true, "tracks": [
//     {"path": "Body/LeftLeg", "property": "rotation", "keys": [{"time": 0, "value": [20, 0, 0]}, ...]}]}
// "path" is relative to the state machine's object ("" is the object itself);
// "property" is "position", "rotation" (Euler degrees) or "scale".
// A clip may come from a glTF model instead of tracks written out:
//   {"name": "walk", "loop": true, "source": "models/figure.glb#Walk"}
// Its channels animate the objects built for the model's nodes, with paths
// from the object that carries the model.

#include <string>
#include <vector>

#include "engine/level/GltfModel.h"
#include "engine/math/Math.h"
#include "engine/reflect/Codec.h"

namespace hush {

struct AnimationKey {
  float time = 0.0f;
  Vec3 value{0, 0, 0};
};

enum class AnimatedProperty { Position, Rotation, Scale };

struct AnimationTrack {
  std::string path;
  AnimatedProperty property = AnimatedProperty::Position;
  std::vector<AnimationKey> keys;  // sorted by time when the clip is prepared

  // Linear between keys (rotations along the shortest way), held before the
  // first and after the last key.
  Vec3 sampleVector(float time) const;
  Quat sampleRotation(float time) const;
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;
  bool loop = true;
  std::vector<AnimationTrack> tracks;
  std::shared_ptr<GltfClip> source;

  // Tracks and length from the source clip, when one is set; the state
  // machine calls it before its first play.
  void takeSource();
  // Time inside the clip after playing `played` seconds.
  float localTime(float played) const;
};

}  // namespace hush

HUSH_REFLECT_RECORD(hush::AnimationKey)
HUSH_REFLECT_RECORD(hush::AnimationTrack)
HUSH_REFLECT_RECORD(hush::AnimationClip)
HUSH_REFLECT_ENUM(hush::AnimatedProperty, {"position", hush::AnimatedProperty::Position},
                  {"rotation", hush::AnimatedProperty::Rotation}, {"scale", hush::AnimatedProperty::Scale})
