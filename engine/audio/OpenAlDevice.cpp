#include "engine/audio/OpenAlDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace hush {

namespace {

struct Buffer {
  std::weak_ptr<const AudioClip> clip;
  ALuint id = 0;
  int frames = 0;
};

struct Voice {
  ALuint source = 0;
  ALuint buffer = 0;
  int frames = 0;
  std::uint64_t jumps = ~0ull;
  bool seen = false;
  // Last values handed to OpenAL: each property set queues an update in the
  // mixer, so unchanged ones are not set again.
  int loop = -1, spatialize = -1;
  float gain = -1.0f, pitch = -1.0f, radius = -1.0f;
  Vec3 position{1e30f};
};

// The clip's own samples when the backend can play them as they are (mono or
// stereo); otherwise a mono downmix, or two channels folded from many.
std::vector<std::int16_t> downmix(const AudioClip& clip, bool mono, int& channels) {
  const int in = clip.channels();
  channels = mono ? 1 : std::min(in, 2);
  const auto& s = clip.samples();
  std::vector<std::int16_t> out(static_cast<std::size_t>(clip.frames()) * channels);
  auto pcm = [](int sum, int count) {
    return static_cast<std::int16_t>(std::clamp(sum / std::max(1, count), -32768, 32767));
  };
  for (std::int64_t f = 0; f < clip.frames(); ++f) {
    const std::int16_t* frame = &s[static_cast<std::size_t>(f) * in];
    if (channels == 1) {
      int sum = 0;
      for (int c = 0; c < in; ++c) sum += frame[c];
      out[f] = pcm(sum, in);
    } else {
      // Even channels to the left, odd to the right.
      int l = 0, r = 0;
      for (int c = 0; c < in; ++c) (c % 2 ? r : l) += frame[c];
      out[f * 2] = pcm(l, (in + 1) / 2);
      out[f * 2 + 1] = pcm(r, in / 2);
    }
  }
  return out;
}

}  // namespace

struct OpenAlDevice::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool isLoopback = false;
  bool hasSpatialize = false;
  bool hasRadius = false;
  std::string name;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  std::map<std::pair<std::uint64_t, bool>, Buffer> buffers;
  std::unordered_map<std::uint64_t, Voice> voices;
  std::vector<ALuint> freeSources;

  ~Impl() {
    if (context) {
      alcMakeContextCurrent(context);
      for (auto& [key, v] : voices) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
      }
      if (!freeSources.empty()) alDeleteSources(static_cast<ALsizei>(freeSources.size()), freeSources.data());
      for (auto& [key, b] : buffers) alDeleteBuffers(1, &b.id);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  void current() const { alcMakeContextCurrent(context); }

  bool finishOpen(const ALCint* attrs) {
    context = alcCreateContext(device, attrs);
    if (!context) return false;
    current();
    // Distance attenuation is computed by the server (linear or logarithmic
    // rolloff between a source's distances), so OpenAL only pans.
    alDistanceModel(AL_NONE);
    hasSpatialize = alIsExtensionPresent("AL_SOFT_source_spatialize");
    hasRadius = alIsExtensionPresent("AL_EXT_SOURCE_RADIUS");
    const ALCchar* n = alcGetString(device, ALC_DEVICE_SPECIFIER);
    name = n ? n : "";
    return true;
  }

  Buffer* bufferFor(const std::shared_ptr<const AudioClip>& clip, bool mono) {
    if (!clip || clip->frames() <= 0) return nullptr;
    // A mono clip has no separate downmix.
    if (clip->channels() == 1) mono = false;
    auto key = std::make_pair(clip->id(), mono);
    auto it = buffers.find(key);
    if (it != buffers.end()) return &it->second;
    int channels = clip->channels();
    std::vector<std::int16_t> mixed;
    const std::vector<std::int16_t>* pcm = &clip->samples();
    if (mono || channels > 2) {
      mixed = downmix(*clip, mono, channels);
      pcm = &mixed;
    }
    Buffer b;
    alGetError();
    alGenBuffers(1, &b.id);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    alBufferData(b.id, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm->data(),
                 static_cast<ALsizei>(pcm->size() * sizeof(std::int16_t)), clip->sampleRate());
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &b.id);
      return nullptr;
    }
    b.clip = clip;
    b.frames = static_cast<int>(clip->frames());
    return &buffers.emplace(key, b).first->second;
  }

  Voice* voiceFor(std::uint64_t key) {
    auto it = voices.find(key);
    if (it != voices.end()) return &it->second;
    Voice v;
    if (!freeSources.empty()) {
      v.source = freeSources.back();
      freeSources.pop_back();
    } else {
      alGetError();
      alGenSources(1, &v.source);
      // Out of backend voices: the state still advances, this sound is not heard.
      if (alGetError() != AL_NO_ERROR) return nullptr;
    }
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    return &voices.emplace(key, v).first->second;
  }

  void freeVoice(Voice& v) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    freeSources.push_back(v.source);
  }
};

OpenAlDevice::OpenAlDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenAlDevice::~OpenAlDevice() = default;

std::unique_ptr<OpenAlDevice> OpenAlDevice::openDefault() {
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(nullptr);
  if (!impl->device) return nullptr;
  const ALCint attrs[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
  if (!impl->finishOpen(attrs)) return nullptr;
  return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(impl)));
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::openLoopback(int sampleRate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !supported || !render) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->device = open(nullptr);
  if (!impl->device) return nullptr;
  if (!supported(impl->device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) return nullptr;
  impl->isLoopback = true;
  impl->renderSamples = render;
  // No HRTF and no output limiter: the mix stays a plain, level-true sum.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,
                          sampleRate,
                          ALC_HRTF_SOFT,
                          ALC_FALSE,
                          ALC_OUTPUT_LIMITER_SOFT,
                          ALC_FALSE,
                          0};
  if (!impl->finishOpen(attrs)) return nullptr;
  return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(impl)));
}

bool OpenAlDevice::loopback() const { return impl_->isLoopback; }
const std::string& OpenAlDevice::name() const { return impl_->name; }
int OpenAlDevice::voiceCount() const { return static_cast<int>(impl_->voices.size()); }

void OpenAlDevice::beginFrame() {
  impl_->current();
  for (auto& [key, v] : impl_->voices) v.seen = false;
}

void OpenAlDevice::sync(std::uint64_t key, const VoiceParams& p, double toleranceSeconds) {
  Buffer* buffer = impl_->bufferFor(p.clip, p.mono);
  if (!buffer) return;
  Voice* v = impl_->voiceFor(key);
  if (!v) return;
  v->seen = true;
  const ALuint s = v->source;
  if (v->buffer != buffer->id) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer->id));
    v->buffer = buffer->id;
    v->frames = buffer->frames;
    v->jumps = ~0ull;
  }
  if (v->loop != static_cast<int>(p.loop)) {
    v->loop = p.loop;
    alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
  }
  if (const float gain = std::max(0.0f, p.gain); v->gain != gain) {
    v->gain = gain;
    alSourcef(s, AL_GAIN, gain);
  }
  // OpenAL needs a positive pitch; a stopped clock is kept by the state and
  // the drift check below.
  if (const float pitch = std::clamp(p.pitch, 0.01f, 16.0f); v->pitch != pitch) {
    v->pitch = pitch;
    alSourcef(s, AL_PITCH, pitch);
  }
  if (v->position != p.position) {
    v->position = p.position;
    alSource3f(s, AL_POSITION, p.position.x, p.position.y, p.position.z);
  }
  if (impl_->hasSpatialize && v->spatialize != static_cast<int>(p.spatialize)) {
    v->spatialize = p.spatialize;
    alSourcei(s, AL_SOURCE_SPATIALIZE_SOFT, p.spatialize ? AL_TRUE : AL_FALSE);
  }
  if (const float radius = std::max(0.0f, p.radius); impl_->hasRadius && v->radius != radius) {
    v->radius = radius;
    alSourcef(s, AL_SOURCE_RADIUS, radius);
  }

  const ALint target = static_cast<ALint>(std::clamp(p.frame, 0.0, static_cast<double>(std::max(0, v->frames - 1))));
  ALint state = AL_INITIAL;
  alGetSourcei(s, AL_SOURCE_STATE, &state);
  const bool jumped = v->jumps != p.jumps;
  v->jumps = p.jumps;
  if (p.paused) {
    if (state == AL_PLAYING) alSourcePause(s);
    if (jumped || state != AL_PAUSED) alSourcei(s, AL_SAMPLE_OFFSET, target);
    return;
  }
  if (state != AL_PLAYING) {
    alSourcePlay(s);
    alSourcei(s, AL_SAMPLE_OFFSET, target);
    return;
  }
  if (jumped) {
    alSourcei(s, AL_SAMPLE_OFFSET, target);
    return;
  }
  ALint offset = 0;
  alGetSourcei(s, AL_SAMPLE_OFFSET, &offset);
  double drift = std::abs(static_cast<double>(offset) - static_cast<double>(target));
  if (p.loop && v->frames > 0) drift = std::min(drift, v->frames - drift);
  if (p.clip && drift > toleranceSeconds * p.clip->sampleRate()) alSourcei(s, AL_SAMPLE_OFFSET, target);
}

void OpenAlDevice::endFrame() {
  for (auto it = impl_->voices.begin(); it != impl_->voices.end();) {
    if (!it->second.seen) {
      impl_->freeVoice(it->second);
      it = impl_->voices.erase(it);
    } else {
      ++it;
    }
  }
  // Buffers of clips that nobody holds any more, and that no voice plays.
  for (auto it = impl_->buffers.begin(); it != impl_->buffers.end();) {
    bool used = false;
    for (auto& [key, v] : impl_->voices) used = used || v.buffer == it->second.id;
    if (!used && it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.id);
      it = impl_->buffers.erase(it);
    } else {
      ++it;
    }
  }
}

void OpenAlDevice::render(float* out, int frames) {
  if (!impl_->isLoopback || frames <= 0) return;
  impl_->current();
  impl_->renderSamples(impl_->device, out, frames);
}

}  // namespace hush
