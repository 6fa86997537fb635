#pragma once
// An audio mixer from level data: its groups are the AudioMixerGroup
// components below its object, and its exposed parameters are decibel
// values by name, each setting the volume of one group.

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Component.h"
#include "engine/reflect/Codec.h"

namespace hush {

struct MixerParameter {
  std::string name;
  Ref<AudioMixerGroup> group;
};

namespace audio {
// 20 * log10(gain); 0 (or less) gives -80 dB.
float linearToDecibels(float gain);
// 10^(dB / 20); -80 dB or less gives 0.
float decibelsToLinear(float decibels);
}  // namespace audio

class AudioMixer : public Component {
 public:
  std::vector<MixerParameter> exposedParameters;

  // Every group below the mixer's object, in tree order, inactive ones included.
  std::vector<AudioMixerGroup*> groups() const;
  // Groups whose path ends with the given path, compared by whole names:
  // "Explosion" and "SFX/Explosion" both match "Master/SFX/Explosion".
  std::vector<AudioMixerGroup*> findMatchingGroups(std::string_view subPath) const;
  AudioMixerGroup* findGroup(std::string_view subPath) const;

  // Exposed parameters in decibels, clamped to -80..20. False for an unknown name.
  bool setParameter(std::string_view name, float decibels);
  bool getParameter(std::string_view name, float& decibels) const;

 private:
  const MixerParameter* parameter(std::string_view name) const;
};

}  // namespace hush

HUSH_REFLECT_RECORD(hush::MixerParameter)
