#pragma once
// The audio server of a world (frame stage Audio). Each frame it advances
// the playback state of every source by the frame time, and has OpenAL Soft
// play what that state says: a real sound device in a windowed run when one
// opens, otherwise OpenAL Soft's loopback device, which renders exactly
// frame time x sample rate samples per frame. With an output path the mix
// the player hears is written to a WAV file in step with game time.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/OpenAlDevice.h"
#include "engine/core/Object.h"
#include "engine/core/WorldSystem.h"
#include "engine/math/Math.h"

namespace hush {

class AudioListener;
class AudioSource;
class World;

class AudioServer : public WorldSystem {
 public:
  struct Options {
    bool tryRealDevice = false;  // else the loopback device
    std::string outputPath;      // WAV of what the player hears; empty for none
    int sampleRate = 48000;
  };

  AudioServer();
  explicit AudioServer(Options options);
  ~AudioServer() override;
  AudioServer(const AudioServer&) = delete;
  AudioServer& operator=(const AudioServer&) = delete;

  bool runsIn(FrameStage stage) const override { return stage == FrameStage::Audio; }
  void run(FrameStage stage, World& world) override;

  static AudioServer* of(World& world);

  // Sources and listeners make themselves known when they play or are enabled.
  void add(AudioSource& source);
  void add(AudioListener& listener);

  // The listener in use: the most recently enabled one that is active.
  AudioListener* listener() const;

  // False only when OpenAL could open no device at all; playback state still advances.
  bool hasOutput() const;
  bool usingRealDevice() const;
  int sampleRate() const { return options_.sampleRate; }
  // Stereo frames rendered through the loopback device so far.
  std::uint64_t renderedFrames() const { return renderedFrames_; }
  // Of the device the player hears; for tests and tools.
  std::uint64_t streamRestarts() const { return primary_ ? primary_->streamRestarts() : 0; }
  int voiceLimit() const { return primary_ ? primary_->voiceLimit() : 0; }
  // When set, every rendered block (interleaved stereo float) is appended here.
  void setCapture(std::vector<float>* capture) { capture_ = capture; }

  // Gain of a source as heard from a listener at the given placement.
  static float gainFor(const AudioSource& source, const Vec3& listenerPosition);

 private:
  void scanWorld(World& world);
  void render(double dt);

  Options options_;
  std::shared_ptr<char> token_ = std::make_shared<char>(0);
  std::vector<Ref<AudioSource>> sources_;
  std::vector<Ref<AudioListener>> listeners_;
  std::unique_ptr<OpenAlDevice> primary_;  // what the player hears
  std::unique_ptr<OpenAlDevice> mirror_;   // loopback copy for the WAV file beside a real device
  struct WavSink;
  std::unique_ptr<WavSink> wav_;
  std::vector<std::pair<std::uint64_t, VoiceParams>> voices_;  // this frame's, reused
  std::vector<float> block_;
  double samplesDue_ = 0.0;
  std::uint64_t renderedFrames_ = 0;
  std::vector<float>* capture_ = nullptr;
  unsigned long long listenerCounter_ = 0;
  bool scanned_ = false;
};

}  // namespace hush
