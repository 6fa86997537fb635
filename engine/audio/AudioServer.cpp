#include "engine/audio/AudioServer.h"

#include <algorithm>
#include <cmath>

#include <sndfile.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlDevice.h"
#include "engine/core/Log.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"

namespace hush {

namespace {
// How far the backend may run ahead of or behind the game-time state. The
// loopback device renders exactly the frame's samples, so only resampling
// rounding drifts; a sound card runs on its own clock and buffers.
constexpr double kLoopbackTolerance = 0.01;
constexpr double kDeviceTolerance = 0.08;
}  // namespace

struct AudioServer::WavSink {
  SNDFILE* file = nullptr;
  ~WavSink() {
    if (file) sf_close(file);
  }
};

AudioServer::AudioServer(Options options) : options_(std::move(options)) {
  if (options_.sampleRate <= 0) options_.sampleRate = 48000;
  if (options_.tryRealDevice) {
    primary_ = OpenAlDevice::openDefault();
    if (!primary_) log::warning("AudioServer: no sound device could be opened; mixing to the loopback device");
  }
  if (!primary_) primary_ = OpenAlDevice::openLoopback(options_.sampleRate);
  if (!primary_) log::error("AudioServer: OpenAL could open neither a sound device nor the loopback device");

  if (!options_.outputPath.empty()) {
    if (primary_ && !primary_->loopback()) {
      // The sound card cannot be read back: a second, loopback device gets the
      // same voices and is rendered to the file.
      mirror_ = OpenAlDevice::openLoopback(options_.sampleRate);
      if (!mirror_) log::error("AudioServer: no loopback device for the audio output file");
    }
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = options_.sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    wav_ = std::make_unique<WavSink>();
    wav_->file = sf_open(options_.outputPath.c_str(), SFM_WRITE, &info);
    if (!wav_->file) {
      log::error("AudioServer: cannot write the audio output file '" + options_.outputPath +
                 "': " + sf_strerror(nullptr));
      wav_.reset();
    } else {
      sf_command(wav_->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
      // Keeps the header true after every block, so a run that ends badly
      // still leaves a readable file.
      sf_command(wav_->file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    }
  }
}

AudioServer::AudioServer() : AudioServer(Options()) {}
AudioServer::~AudioServer() = default;

AudioServer* AudioServer::of(World& world) { return world.system<AudioServer>(); }

bool AudioServer::hasOutput() const { return primary_ != nullptr; }
bool AudioServer::usingRealDevice() const { return primary_ && !primary_->loopback(); }

void AudioServer::add(AudioSource& source) {
  const bool known =
      !source.server_.expired() && !source.server_.owner_before(token_) && !token_.owner_before(source.server_);
  if (known) return;
  source.server_ = token_;
  sources_.emplace_back(&source);
}

void AudioServer::add(AudioListener& listener) {
  listener.enabledOrder_ = ++listenerCounter_;
  for (const auto& l : listeners_)
    if (l.get() == &listener) return;
  listeners_.emplace_back(&listener);
}

AudioListener* AudioServer::listener() const {
  AudioListener* best = nullptr;
  for (const auto& ref : listeners_) {
    AudioListener* l = ref.get();
    if (l && l->activeAndEnabled() && (!best || l->enabledOrder() > best->enabledOrder())) best = l;
  }
  return best;
}

float AudioServer::gainFor(const AudioSource& s, const Vec3& listenerPosition) {
  if (s.mute) return 0.0f;
  float gain = std::clamp(s.volume, 0.0f, 1.0f);
  if (const AudioMixerGroup* g = s.output.get()) gain *= g->chainGain();
  const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
  if (blend <= 0.0f || gain <= 0.0f) return gain;
  const float d = glm::length(s.transform().position() - listenerPosition);
  float attenuation = 1.0f;
  if (s.rolloff == AudioRolloff::Linear) {
    const float lo = std::max(0.0f, s.minDistance);
    const float hi = s.maxDistance;
    if (d <= lo)
      attenuation = 1.0f;
    else if (d >= hi)
      attenuation = 0.0f;
    else
      attenuation = 1.0f - (d - lo) / (hi - lo);
  } else {
    // Inverse distance: full up to minDistance, then min/d, held from maxDistance on.
    const float lo = std::max(0.01f, s.minDistance);
    const float hi = std::max(lo, s.maxDistance);
    attenuation = lo / std::clamp(d, lo, hi);
  }
  return gain * (1.0f + (attenuation - 1.0f) * blend);
}

void AudioServer::scanWorld(World& world) {
  scanned_ = true;
  for (AudioListener* l : world.findComponents<AudioListener>())
    if (l->activeAndEnabled()) add(*l);
  for (AudioSource* s : world.findComponents<AudioSource>())
    if (s->playing_) add(*s);
}

void AudioServer::run(FrameStage, World& world) {
  if (!scanned_) scanWorld(world);
  const double dt = world.time().deltaTime;

  std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r.alive(); });
  std::erase_if(listeners_, [](const Ref<AudioListener>& r) { return !r.alive(); });

  Vec3 listenerPos{0.0f};
  Quat listenerRot{1, 0, 0, 0};
  if (AudioListener* l = listener()) {
    listenerPos = l->transform().position();
    listenerRot = l->transform().rotation();
  }
  const Quat toListener = glm::conjugate(listenerRot);

  voices_.clear();
  for (const auto& ref : sources_) {
    AudioSource& s = *ref.get();
    if (s.playing_ && (!s.clip || s.clip.get() != s.positionClip_)) s.stop();
    if (!s.playing_) {
      s.lastGain_ = 0.0f;
      continue;
    }
    VoiceParams p;
    p.clip = s.clip;
    p.paused = s.paused_;
    p.loop = s.loop;
    p.frame = s.position_;
    p.jumps = s.jumps_;
    p.pitch = std::max(0.0f, s.pitch);
    p.gain = s.lastGain_ = gainFor(s, listenerPos);
    const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    if (blend > 0.0f) {
      // Into the listener's frame (+X right, +Y up, +Z forward), then to
      // OpenAL's, which looks down -Z.
      const Vec3 rel = toListener * (s.transform().position() - listenerPos);
      p.spatialize = true;
      p.mono = s.clip->channels() > 1;
      p.position = Vec3(rel.x, rel.y, -rel.z);
      // A partial blend spreads the sound around the listener: the spread
      // angle grows from 0 (a point) at blend 1 to all round at blend 0.
      const float distance = glm::length(rel);
      const float spread = (1.0f - blend) * 2.0f * 3.14159265f;
      if (spread > 0.0f && distance > 0.0f)
        p.radius = spread <= 3.14159265f ? distance * std::sin(spread * 0.5f)
                                         : distance * 3.14159265f / std::max(1e-3f, 2.0f * 3.14159265f - spread);
    }
    voices_.emplace_back(s.voiceKey_, std::move(p));
  }

  // One device at a time: each has its own OpenAL context, made current by beginFrame.
  for (OpenAlDevice* d : {primary_.get(), mirror_.get()}) {
    if (!d) continue;
    d->beginFrame();
    for (const auto& [key, params] : voices_)
      d->sync(key, params, d->loopback() ? kLoopbackTolerance : kDeviceTolerance);
    d->endFrame();
  }

  render(dt);

  for (const auto& ref : sources_) ref.get()->advance(dt);
  // Sources that stopped need no more attention until they play again.
  std::erase_if(sources_, [this](const Ref<AudioSource>& r) {
    if (r.get()->playing_) return false;
    r.get()->server_.reset();
    return true;
  });
}

void AudioServer::render(double dt) {
  OpenAlDevice* ears = nullptr;
  if (primary_ && primary_->loopback())
    ears = primary_.get();
  else if (mirror_)
    ears = mirror_.get();
  if (!ears) return;
  samplesDue_ += dt * options_.sampleRate;
  const int frames = static_cast<int>(std::floor(samplesDue_ + 1e-9));
  samplesDue_ -= frames;
  if (frames <= 0) return;
  block_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
  ears->render(block_.data(), frames);
  renderedFrames_ += static_cast<std::uint64_t>(frames);
  if (wav_) sf_writef_float(wav_->file, block_.data(), frames);
  if (capture_) capture_->insert(capture_->end(), block_.begin(), block_.end());
}

HUSH_INSTALL_SYSTEMS(installAudioServer, 600) {
  AudioServer::Options options;
  options.tryRealDevice = config.wantsSoundDevice();
  options.outputPath = config.audioOutPath;
  world.addSystem<AudioServer>(std::move(options));
}

}  // namespace hush
