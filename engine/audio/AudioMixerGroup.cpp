/*
 * Answers come from climbing the parent objects on each call, with nothing cached, so a moved
 * group or changed volume counts from the next call. An object without a group ends the climb,
 * even if there are groups further up.
 */
#include "engine/audio/AudioMixerGroup.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/SceneObject.h"

namespace hush {

const std::string& AudioMixerGroup::name() const { return object().name(); }

AudioMixerGroup* AudioMixerGroup::parentGroup() const {
  SceneObject* p = object().parent();
  return p ? p->getComponent<AudioMixerGroup>() : nullptr;
}

std::string AudioMixerGroup::path() const {
  std::string out = name();
  for (const AudioMixerGroup* g = parentGroup(); g; g = g->parentGroup()) out = g->name() + "/" + out;
  return out;
}

AudioMixer* AudioMixerGroup::mixer() const {
  const AudioMixerGroup* top = this;
  while (AudioMixerGroup* p = top->parentGroup()) top = p;
  SceneObject* above = top->object().parent();
  return above ? above->getComponent<AudioMixer>() : nullptr;
}

float AudioMixerGroup::chainGain() const {
  // Linear gains multiply where decibels add: -6 dB under -6 dB gives about 0.25.
  float gain = 1.0f;
  int depth = 0;
  // The depth cap guards against a group tree that loops through a bad parent.
  for (const AudioMixerGroup* g = this; g && depth < 64; g = g->parentGroup(), ++depth)
    gain *= audio::decibelsToLinear(g->volume);
  return gain;
}

}  // namespace hush
