#pragma once
// One OpenAL Soft device with its context: the sound card, or a loopback
// device that mixes into memory when asked. The AudioServer tells it, each
// frame, what every playing voice should be doing; it follows, and keeps the
// backend's playback offsets in step with the game-time state. OpenAL types
// stay inside the .cpp file.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/math/Math.h"

namespace hush {

class AudioClip;

struct VoiceParams {
  std::shared_ptr<const AudioClip> clip;
  bool mono = false;    // play a mono downmix (positional playback of a stereo clip)
  bool paused = false;  // else playing
  bool loop = false;
  double frame = 0.0;  // position in the clip, in sample frames
  std::uint64_t jumps = 0;
  float gain = 1.0f;
  float pitch = 1.0f;
  bool spatialize = false;
  Vec3 position{0.0f};  // listener-relative, OpenAL's axes (right, up, back)
  float radius = 0.0f;  // spreads a partly positional sound around the listener
};

class OpenAlDevice {
 public:
  // Null when no device opens.
  static std::unique_ptr<OpenAlDevice> openDefault();
  static std::unique_ptr<OpenAlDevice> openLoopback(int sampleRate);
  ~OpenAlDevice();
  OpenAlDevice(const OpenAlDevice&) = delete;
  OpenAlDevice& operator=(const OpenAlDevice&) = delete;

  bool loopback() const;
  const std::string& name() const;

  // A frame's updates: begin (makes this device's context current), one sync
  // per playing or paused voice, end; no other device's calls in between.
  // Voices not synced since begin are stopped. toleranceSeconds is how far
  // the backend may drift from the state before it is set back.
  void beginFrame();
  void sync(std::uint64_t key, const VoiceParams& params, double toleranceSeconds);
  void endFrame();

  // Loopback only: mixes frames stereo float frames into out.
  void render(float* out, int frames);

  int voiceCount() const;
  // Voices asked of the context: what a level could play at once (the sound
  // pool's dozen effects, the music, the spoken lines, the video and the
  // level's own sources: 31 in the house), with room to spare. Each
  // voice costs the mixer its state whether it plays or not (28 kB in OpenAL
  // Soft); versions from 1.20 on make as many as asked, 1.19 never fewer than
  // its 256. A sound beyond the limit is not heard, and that is logged once.
  static constexpr int kVoices = 64;
  static constexpr int kStereoVoices = 8;  // of them
  // The voices the context was made with.
  int voiceLimit() const;
  // Times a streamed voice was decoded afresh (a play, a seek, or drift).
  std::uint64_t streamRestarts() const;

 private:
  struct Impl;
  void syncStream(std::uint64_t key, const VoiceParams& params, double toleranceSeconds);
  explicit OpenAlDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace hush
