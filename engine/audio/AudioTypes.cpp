// Level data names of the audio components and their fields.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/TypeRegistry.h"

namespace hush {

// Ties level data strings to members by pointer, so renaming a C++ field leaves the strings, and
// the level data using them, unchanged. The 0 and 1 given with volume and spatialBlend match the
// limits gainFor() clamps to. The digest entry takes playing(), so a paused source counts as not
// playing.
HUSH_REGISTER_TYPES(registerAudioTypes) {
  registry.component<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume, 0.0f, 1.0f)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("spatialBlend", &AudioSource::spatialBlend, 0.0f, 1.0f)
      .field("rolloff", &AudioSource::rolloff)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .field("output", &AudioSource::output)
      .field("playOnEnable", &AudioSource::playOnEnable)
      // Whether it sounds (its place in the clip measures time, and is left out).
      .stateDigest("playing", [](const AudioSource& s, reflect::DigestWriter& w) { w.boolean(s.playing()); })
      .op("Play", &AudioSource::play)
      .op("Pause", &AudioSource::pause)
      .op("Resume", &AudioSource::resume)
      .op("Stop", &AudioSource::stop)
      .op("SetVolume", &AudioSource::setVolume);
  // No fields: the server assigns the enabling order at run time.
  registry.component<AudioListener>("AudioListener");
  // The bounds match the clamp in setParameter().
  registry.component<AudioMixerGroup>("AudioMixerGroup").field("volume", &AudioMixerGroup::volume, -80.0f, 20.0f);
  // A record, not a component: it lives as an element of exposedParameters.
  reflect::record<MixerParameter>("MixerParameter")
      .field("name", &MixerParameter::name)
      .field("group", &MixerParameter::group);
  registry.component<AudioMixer>("AudioMixer").field("exposedParameters", &AudioMixer::exposedParameters);
}

}  // namespace hush
