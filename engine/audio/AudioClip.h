#pragma once
// A sound held in memory: interleaved 16-bit samples (half the memory of
// floats, and what the backend plays) with their channel count and sample
// rate. Level data names clips by path (WAV, OGG, FLAC).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/Codec.h"

namespace hush {

class AudioClip {
 public:
  // samples are interleaved, channels per frame; floats are clipped to -1..1.
  AudioClip(std::string name, int channels, int sampleRate, const std::vector<float>& samples);
  AudioClip(std::string name, int channels, int sampleRate, std::vector<std::int16_t> samples);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  std::int64_t frames() const { return frames_; }
  // Length in seconds at normal pitch.
  float length() const { return static_cast<float>(lengthSeconds()); }
  double lengthSeconds() const { return static_cast<double>(frames_) / sampleRate_; }
  // Empty for a streamed clip.
  const std::vector<std::int16_t>& samples() const { return samples_; }
  // A streamed clip keeps only its file; the backend decodes it while it
  // plays, so a long music track costs a few buffers instead of its length.
  bool streamed() const { return !file_.empty(); }
  const std::filesystem::path& file() const { return file_; }

  // Unique for the program's run; the audio backend caches its buffers by it.
  std::uint64_t id() const { return id_; }

  // Clips longer than this are streamed when loaded from a file.
  static constexpr double kStreamAboveSeconds = 20.0;

  // Through libsndfile; long clips are streamed. Throws std::runtime_error
  // with the reason on failure.
  static std::shared_ptr<AudioClip> loadFile(const std::filesystem::path& file);
  static std::shared_ptr<AudioClip> loadFile(const std::filesystem::path& file, bool stream);
  // Writes 16-bit PCM WAV (or FLAC / OGG by extension). Returns false and logs on failure.
  bool save(const std::filesystem::path& file) const;

 private:
  std::string name_;
  int channels_;
  int sampleRate_;
  std::int64_t frames_;
  std::vector<std::int16_t> samples_;
  std::filesystem::path file_;
  std::uint64_t id_;
};

}  // namespace hush

HUSH_REFLECT_ASSET(hush::AudioClip)
