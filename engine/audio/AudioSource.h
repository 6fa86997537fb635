#pragma once
// Plays a clip from its object's position. Playback (playing, position, the
// end of the clip) advances with game time in the AudioServer's frame stage,
// so a run with a fixed frame time ends a clip at the same frame every time;
// the backend plays what this state says.

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Component.h"

namespace hush {

enum class AudioRolloff { Logarithmic, Linear };

class AudioSource : public Component {
 public:
  // Designer-set.
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;  // 0..1; more is applied as 1
  float pitch = 1.0f;   // playback speed; below 0 is applied as 0
  bool loop = false;
  bool mute = false;          // silent, but playback goes on
  float spatialBlend = 0.0f;  // 0: plain 2D, 1: fully positional
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
  float minDistance = 1.0f;     // full volume up to here
  float maxDistance = 500.0f;   // linear rolloff is silent from here; logarithmic stops falling
  Ref<AudioMixerGroup> output;  // none: straight to the master output
  bool playOnEnable = false;    // starts the clip each time the source is enabled

  // Volumes above 1 (a playlist at 2, a heartbeat at 1.5) are applied as 1:
  // the mix has no headroom above a source's own level.
  void setVolume(float v);

  // From the start. Refused (logged) while the source is not active and enabled.
  void play();
  void pause();
  // Continues a paused source.
  void resume();
  void stop();

  bool playing() const { return playing_ && !paused_; }
  bool paused() const { return paused_; }
  // Position in the clip, in seconds and in sample frames.
  float playbackTime() const;
  void setPlaybackTime(float seconds);
  std::int64_t playbackFrame() const { return static_cast<std::int64_t>(position_); }

  // Volume as heard after mute, the mixer groups and distance from the
  // listener at the last audio frame. For tools and tests.
  float lastGain() const { return lastGain_; }
  // Changes whenever play or a seek jumps the position; the backend follows it.
  std::uint64_t jumpCount() const { return jumps_; }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class AudioServer;
  // Advances by seconds of game time; stops at the end of a clip that does not loop.
  void advance(double seconds);

  bool playing_ = false;  // playing or paused
  bool paused_ = false;
  double position_ = 0.0;  // sample frames of the clip
  std::uint64_t jumps_ = 0;
  float lastGain_ = 0.0f;
  const AudioClip* positionClip_ = nullptr;  // the clip position_ counts in
  std::weak_ptr<char> server_;               // the server this source is known to
  std::uint64_t voiceKey_ = nextVoiceKey();  // names its voice in the backend

  static std::uint64_t nextVoiceKey();
  void makeKnown();
};

}  // namespace hush

HUSH_REFLECT_ENUM(hush::AudioRolloff, {"Logarithmic", hush::AudioRolloff::Logarithmic},
                  {"Linear", hush::AudioRolloff::Linear})
