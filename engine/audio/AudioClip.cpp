#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include <sndfile.h>

#include "engine/core/Log.h"
#include "engine/level/AssetLoaders.h"

namespace hush {
namespace {
std::uint64_t nextClipId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

int formatFor(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".flac") return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  if (ext == ".ogg") return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}
}  // namespace

namespace {
std::vector<std::int16_t> toPcm16(const std::vector<float>& in) {
  std::vector<std::int16_t> out(in.size());
  for (std::size_t i = 0; i < in.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f));
  return out;
}
}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate, const std::vector<float>& samples)
    : AudioClip(std::move(name), channels, sampleRate, toPcm16(samples)) {}

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      channels_(channels > 0 ? channels : 1),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      frames_(static_cast<std::int64_t>(samples.size()) / channels_),
      samples_(std::move(samples)),
      id_(nextClipId()) {
  samples_.resize(static_cast<std::size_t>(frames_ * channels_));
}

std::shared_ptr<AudioClip> AudioClip::loadFile(const std::filesystem::path& file) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.string().c_str(), SFM_READ, &info);
  if (!f) throw std::runtime_error(std::string("cannot read sound: ") + sf_strerror(nullptr));
  sf_close(f);
  const bool longClip = info.samplerate > 0 && static_cast<double>(info.frames) / info.samplerate > kStreamAboveSeconds;
  return loadFile(file, longClip);
}

std::shared_ptr<AudioClip> AudioClip::loadFile(const std::filesystem::path& file, bool stream) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.string().c_str(), SFM_READ, &info);
  if (!f) throw std::runtime_error(std::string("cannot read sound: ") + sf_strerror(nullptr));
  if (info.channels <= 0 || info.samplerate <= 0) {
    sf_close(f);
    throw std::runtime_error("sound has no channels or no sample rate");
  }
  if (stream && !info.seekable) stream = false;
  std::vector<std::int16_t> samples;
  if (!stream) {
    samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_short(f, samples.data(), info.frames);
    samples.resize(static_cast<std::size_t>(got) * info.channels);
  }
  sf_close(f);
  auto clip = std::make_shared<AudioClip>(file.stem().string(), info.channels, info.samplerate, std::move(samples));
  if (stream) {
    clip->file_ = std::filesystem::absolute(file);
    clip->frames_ = info.frames;
  }
  return clip;
}

bool AudioClip::save(const std::filesystem::path& file) const {
  if (streamed()) {
    log::error("AudioClip: a streamed clip cannot be saved ('" + name_ + "')");
    return false;
  }
  SF_INFO info{};
  info.channels = channels_;
  info.samplerate = sampleRate_;
  info.format = formatFor(file);
  SNDFILE* f = sf_open(file.string().c_str(), SFM_WRITE, &info);
  if (!f) {
    log::error("AudioClip: cannot write '" + file.string() + "': " + sf_strerror(nullptr));
    return false;
  }
  sf_writef_short(f, samples_.data(), frames_);
  sf_close(f);
  return true;
}

HUSH_REGISTER_ASSET_LOADER(AudioClip, AudioClip::loadFile)

}  // namespace hush
