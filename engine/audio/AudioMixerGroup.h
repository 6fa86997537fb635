#pragma once
// One group of an audio mixer. Groups form a tree through their scene
// objects: a group's parent group is the group on its object's parent, so a
// mixer object holds "Master" with "Music" and "SFX" below it, and so on.
// A source routed to a group is scaled by the volumes of the group and of
// every group above it.

#include <string>

#include "engine/core/Component.h"

namespace hush {

class AudioMixer;

class AudioMixerGroup : public Component {
 public:
  // Decibels; -80 or less is silence. Exposed mixer parameters set it.
  float volume = 0.0f;

  const std::string& name() const;
  // "Master/SFX/Explosion": the names of the groups from the top one down.
  std::string path() const;
  AudioMixerGroup* parentGroup() const;
  // The mixer this group belongs to (on the object above its top group), if any.
  AudioMixer* mixer() const;
  // Linear gain of this group and all groups above it.
  float chainGain() const;
};

}  // namespace hush
