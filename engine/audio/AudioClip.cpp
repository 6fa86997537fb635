/*
 * Holds a sound as 16-bit PCM in memory, leaves its samples to be decoded from a file through
 * libsndfile, or keeps just the path when the clip is streamed. Loading reads the header at once,
 * then either records the path or posts a background decode. That job and samples() share one
 * Pending, whose mutex decides which of them decodes. Clips built from given samples have no
 * Pending and hand out the same shared buffer on each call.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include <sndfile.h>

#include "engine/audio/BackgroundWork.h"
#include "engine/core/Log.h"
#include "engine/level/AssetLoaders.h"

namespace hush {

// Owned by the clip through a shared_ptr, while the queued job has a weak_ptr. The file, channels
// and frames are set before the job is posted and not changed after; held and handedOver are
// touched under the mutex.
struct AudioClip::Pending {
  std::filesystem::path file;
  int channels = 1;
  std::int64_t frames = 0;
  std::mutex mutex;
  std::shared_ptr<const Pcm16> held;  // decoded, not handed over yet
  bool handedOver = false;            // the worker need not decode it any more
};

namespace {
std::uint64_t nextClipId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

int formatFor(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char may hold.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".flac") return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  if (ext == ".ogg") return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
}

// Clamping first keeps louder input from overflowing 16 bits: 1.5 becomes 32767, -1.0 becomes
// -32767 and 0.5 becomes 16384.
Pcm16 toPcm16(const std::vector<float>& in) {
  Pcm16 out(in.size());
  for (std::size_t i = 0; i < in.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f));
  return out;
}

// Exactly the frames the file's header promised, so that a clip's length
// never changes under its players: a short read (a file cut or changed since
// load) ends in silence.
std::shared_ptr<const Pcm16> decode(const AudioClip::Pending& p) {
  std::shared_ptr<Pcm16> out;
  try {
    out = std::make_shared<Pcm16>(static_cast<std::size_t>(p.frames) * p.channels, std::int16_t{0});
  } catch (const std::bad_alloc&) {
    // A header that claims more frames than memory holds: nothing to play.
    log::warning("AudioClip: '" + p.file.string() + "' is too long to hold; it is not played");
    return std::make_shared<const Pcm16>();
  }
  SF_INFO info{};
  SNDFILE* f = sf_open(p.file.string().c_str(), SFM_READ, &info);
  // A changed channel count must not reach the read: the buffer has room for frames times the old
  // count, and libsndfile writes frames times the file's own.
  if (!f || info.channels != p.channels)
    log::warning("AudioClip: cannot decode '" + p.file.string() + "' any more; it plays as silence");
  else
    sf_readf_short(f, out->data(), p.frames);
  if (f) sf_close(f);
  return out;
}

void decodeAhead(const std::weak_ptr<AudioClip::Pending>& weak) {
  const std::shared_ptr<AudioClip::Pending> p = weak.lock();
  if (!p) return;  // the clip is gone
  // Held through the whole decode, so a samples() call that arrives meanwhile waits for this
  // result instead of decoding a second time.
  std::lock_guard lock(p->mutex);
  if (!p->handedOver && !p->held) p->held = decode(*p);
}
}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::int64_t frames)
    : name_(std::move(name)),
      channels_(channels > 0 ? channels : 1),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      frames_(std::max<std::int64_t>(0, frames)),
      id_(nextClipId()) {}

AudioClip::AudioClip(std::string name, int channels, int sampleRate, const std::vector<float>& samples)
    : AudioClip(std::move(name), channels, sampleRate, toPcm16(samples)) {}

// Drops an incomplete last frame: 7 samples in 2 channels give 3 frames and keep 6 samples.
AudioClip::AudioClip(std::string name, int channels, int sampleRate, Pcm16 samples)
    : AudioClip(std::move(name), channels, sampleRate, std::int64_t{0}) {
  frames_ = static_cast<std::int64_t>(samples.size()) / channels_;
  samples.resize(static_cast<std::size_t>(frames_ * channels_));
  samples_ = std::make_shared<const Pcm16>(std::move(samples));
}

AudioClip::~AudioClip() = default;

std::shared_ptr<const Pcm16> AudioClip::samples() const {
  if (!pending_) return samples_;
  std::lock_guard lock(pending_->mutex);
  pending_->handedOver = true;
  // The buffer moves out to the caller and the clip keeps no reference, so a later call finds held
  // empty and decodes the file again.
  if (pending_->held) return std::move(pending_->held);
  return decode(*pending_);
}

// False for a streamed clip, before the background decode has finished, and again once samples()
// has taken the buffer.
bool AudioClip::holdsSamples() const {
  if (!pending_) return samples_ != nullptr;
  std::lock_guard lock(pending_->mutex);
  return pending_->held != nullptr;
}

std::shared_ptr<AudioClip> AudioClip::loadFile(const std::filesystem::path& file) { return load(file, std::nullopt); }

std::shared_ptr<AudioClip> AudioClip::loadFile(const std::filesystem::path& file, bool stream) {
  return load(file, stream);
}

std::shared_ptr<AudioClip> AudioClip::load(const std::filesystem::path& file, std::optional<bool> stream) {
  // The header is read here, once, so that a file that is not a sound is
  // refused at load; the samples come later.
  SF_INFO info{};
  SNDFILE* f = sf_open(file.string().c_str(), SFM_READ, &info);
  if (!f) throw std::runtime_error(std::string("cannot read sound: ") + sf_strerror(nullptr));
  sf_close(f);
  if (info.channels <= 0 || info.samplerate <= 0) throw std::runtime_error("sound has no channels or no sample rate");
  const bool longClip = static_cast<double>(info.frames) / info.samplerate > kStreamAboveSeconds;
  std::shared_ptr<AudioClip> clip(new AudioClip(file.stem().string(), info.channels, info.samplerate, info.frames));
  // An explicit choice overrides the length test, but a file that cannot seek is decoded whole
  // even when streaming was asked for.
  if (stream.value_or(longClip) && info.seekable) {
    clip->file_ = std::filesystem::absolute(file);
    return clip;
  }
  clip->pending_ = std::make_shared<Pending>();
  // Made absolute because the file is opened again later, when the working directory may have
  // changed.
  clip->pending_->file = std::filesystem::absolute(file);
  clip->pending_->channels = clip->channels_;
  clip->pending_->frames = clip->frames_;
  BackgroundWork::post([weak = std::weak_ptr<Pending>(clip->pending_)] { decodeAhead(weak); });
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
  // The temporary shared_ptr from samples() lives until the end of this statement, which keeps the
  // buffer alive during the write.
  sf_writef_short(f, samples()->data(), frames_);
  sf_close(f);
  return true;
}

HUSH_REGISTER_ASSET_LOADER(AudioClip, AudioClip::loadFile)
HUSH_PREFETCH_ASSET_FILES(AudioClip, ".ogg", ".wav", ".flac")

}  // namespace hush
