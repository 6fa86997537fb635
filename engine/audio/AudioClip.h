#pragma once
// A sound: interleaved 16-bit samples (half the memory of floats, and what
// the backend plays) with their channel count and sample rate. Level data
// names clips by path (WAV, OGG, FLAC).
//
// A clip read from a file is checked at load but decoded afterwards, on a
// worker thread, so that a level's sounds do not hold up its first frame.
// The decoded samples are handed to whoever asks first (the backend, which
// makes its own buffer of them) and the clip lets go of its copy.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/Codec.h"

namespace hush {

using Pcm16 = std::vector<std::int16_t>;

class AudioClip {
 public:
  // samples are interleaved, channels per frame; floats are clipped to -1..1.
  AudioClip(std::string name, int channels, int sampleRate, const std::vector<float>& samples);
  AudioClip(std::string name, int channels, int sampleRate, Pcm16 samples);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  std::int64_t frames() const { return frames_; }
  // Length in seconds at normal pitch.
  float length() const { return static_cast<float>(lengthSeconds()); }
  double lengthSeconds() const { return static_cast<double>(frames_) / sampleRate_; }

  // All frames() of the clip's samples; null for a streamed clip. A clip
  // made in memory keeps them. One read from a file hands over its decoded
  // samples and keeps none; asked again once they are gone, it decodes them
  // again. A file that became unreadable since load gives silence.
  std::shared_ptr<const Pcm16> samples() const;
  // Whether the clip itself holds decoded samples (not yet handed over).
  bool holdsSamples() const;

  // A streamed clip keeps only its file; the backend decodes it while it
  // plays, so a long music track costs a few buffers instead of its length.
  bool streamed() const { return !file_.empty(); }
  const std::filesystem::path& file() const { return file_; }

  // Unique for the program's run; the audio backend caches its buffers by it.
  std::uint64_t id() const { return id_; }

  // Clips longer than this are streamed when loaded from a file: music and
  // the rooms' looping tones (a megabyte each held whole), not the short
  // effects and spoken lines, which start often and at once.
  static constexpr double kStreamAboveSeconds = 10.0;

  // Through libsndfile; long clips are streamed. Throws std::runtime_error
  // with the reason when the file is not a usable sound.
  static std::shared_ptr<AudioClip> loadFile(const std::filesystem::path& file);
  static std::shared_ptr<AudioClip> loadFile(const std::filesystem::path& file, bool stream);
  // Writes 16-bit PCM WAV (or FLAC / OGG by extension). Returns false and logs on failure.
  bool save(const std::filesystem::path& file) const;

  // Decoding state of a clip read from a file, shared with the worker.
  struct Pending;

 private:
  AudioClip(std::string name, int channels, int sampleRate, std::int64_t frames);
  // Streamed as asked, or when long if not asked.
  static std::shared_ptr<AudioClip> load(const std::filesystem::path& file, std::optional<bool> stream);

  std::string name_;
  int channels_;
  int sampleRate_;
  std::int64_t frames_;
  std::shared_ptr<const Pcm16> samples_;  // a clip made in memory
  std::shared_ptr<Pending> pending_;      // a clip read from a file, not streamed
  std::filesystem::path file_;            // of a streamed clip
  std::uint64_t id_;
};

}  // namespace hush

HUSH_REFLECT_ASSET(hush::AudioClip)
