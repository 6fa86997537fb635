/*
 * Turns the wanted state of each sound into OpenAL calls and corrects a voice whose playback has
 * drifted from it. beginFrame marks the voices unseen, sync finds or makes the voice for a key and
 * brings it into line, and endFrame frees voices left unseen, then buffers no longer needed. Short
 * clips sit whole in a buffer shared between voices; streamed clips are decoded into a small queue
 * of their own, topped up on each sync. Voices, buffers and idle sources live in Impl, whose calls
 * act on the current context, so beginFrame must come first.
 */
#include "engine/audio/OpenAlDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace hush {

namespace {

// A whole clip uploaded to OpenAL. The weak pointer doesn't keep the clip alive; endFrame uses it
// to see when the clip has gone.
struct Buffer {
  std::weak_ptr<const AudioClip> clip;
  ALuint id = 0;
  int frames = 0;
};

// Decodes a streamed clip into a short queue of buffers ahead of the voice.
struct Stream {
  // Four chunks of 8192 frames make 32768 frames, about 0.74 s at 44100 Hz. That is how long a
  // voice at pitch 1 can play between syncs before its queue runs dry.
  static constexpr int kBuffers = 4;
  static constexpr int kChunkFrames = 8192;

  SNDFILE* file = nullptr;
  int fileChannels = 1;
  int channels = 1;  // as queued: 1 or 2
  int rate = 44100;
  std::int64_t frames = 0;
  bool loop = false;
  std::int64_t nextFrame = 0;                 // where the decoder reads next
  std::int64_t queueStart = 0;                // clip frame at the start of the first queued buffer
  std::deque<std::pair<ALuint, int>> queued;  // buffer, frames
  // Buffers out of the queue, kept to be filled again. A buffer id is in queued or in spare, not
  // both, so dropStream can delete the two lists in turn.
  std::vector<ALuint> spare;
  std::vector<std::int16_t> raw, out;
  bool ended = false;

  ~Stream() {
    if (file) sf_close(file);
  }
};

// One OpenAL source and what is known of it. It plays either a shared buffer (buffer is set,
// stream is null) or a stream (buffer is 0).
struct Voice {
  ALuint source = 0;
  std::uint64_t streamClip = 0;  // id of the clip the stream decodes
  bool streamMono = false;
  std::unique_ptr<Stream> stream;
  ALuint buffer = 0;
  int frames = 0;
  // The jump count last acted on. The all-ones start value differs from a count that begins at 0,
  // so a new voice or a new clip is treated as jumped and takes its position from the state.
  std::uint64_t jumps = ~0ull;
  bool seen = false;
  // Last values handed to OpenAL: each property set queues an update in the
  // mixer, so unchanged ones are not set again.
  int loop = -1, spatialize = -1;
  // These start values lie outside the clamped ranges applyProperties uses, so a new voice sets
  // them all. A reused source depends on this, since it still carries its last sound's settings.
  float gain = -1.0f, pitch = -1.0f, radius = -1.0f;
  Vec3 position{1e30f};
};

// A mono downmix of a clip's samples, or two channels folded from many.
std::vector<std::int16_t> downmix(const Pcm16& s, int in, bool mono, int& channels) {
  // channels is an output: the count in the returned data, which the caller needs to choose the
  // buffer format.
  channels = mono ? 1 : std::min(in, 2);
  const std::size_t frames = s.size() / static_cast<std::size_t>(in);
  std::vector<std::int16_t> out(frames * static_cast<std::size_t>(channels));
  // Averages rather than adds, so loud channels don't clip when folded.
  auto pcm = [](int sum, int count) {
    return static_cast<std::int16_t>(std::clamp(sum / std::max(1, count), -32768, 32767));
  };
  for (std::size_t f = 0; f < frames; ++f) {
    const std::int16_t* frame = &s[f * static_cast<std::size_t>(in)];
    if (channels == 1) {
      int sum = 0;
      for (int c = 0; c < in; ++c) sum += frame[c];
      out[f] = pcm(sum, in);
    } else {
      // Even channels to the left, odd to the right.
      int l = 0, r = 0;
      for (int c = 0; c < in; ++c) (c % 2 ? r : l) += frame[c];
      // The left side gets one channel more when the count is odd: five channels give 0, 2 and 4
      // to the left (divided by 3), 1 and 3 to the right (divided by 2).
      out[f * 2] = pcm(l, (in + 1) / 2);
      out[f * 2 + 1] = pcm(r, in / 2);
    }
  }
  return out;
}

// A context's attributes with its voices, and no effect sends: the game
// routes no sound through effects, and each send adds to every voice's state.
std::vector<ALCint> withVoices(std::initializer_list<ALCint> attributes) {
  std::vector<ALCint> all(attributes);
  // The list is name and value pairs ended by a zero. Of the last two zeros, the first is the
  // number of sends and the second is that end, so the attributes passed in must not bring their
  // own. With 64 voices, 8 of them stereo, 56 mono ones are asked for.
  all.insert(all.end(), {ALC_MONO_SOURCES, OpenAlDevice::kVoices - OpenAlDevice::kStereoVoices, ALC_STEREO_SOURCES,
                         OpenAlDevice::kStereoVoices, ALC_MAX_AUXILIARY_SENDS, 0, 0});
  return all;
}

}  // namespace

// Owns the device, the context and every source and buffer made in it. It also cleans up a
// half-finished open: the factories just return, and the destructor releases what exists so far.
struct OpenAlDevice::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool isLoopback = false;
  bool hasSpatialize = false;
  bool hasRadius = false;
  std::string name;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  // Keyed by clip id and whether it is the mono downmix, so both versions of a stereo clip can be
  // held at once.
  std::map<std::pair<std::uint64_t, bool>, Buffer> buffers;
  std::unordered_map<std::uint64_t, Voice> voices;
  // Sources stopped and detached from their buffers, ready for the next new voice.
  std::vector<ALuint> freeSources;
  std::uint64_t streamRestarts = 0;
  bool warnedOutOfVoices = false;

  ~Impl() {
    if (context) {
      // Deleting sources and buffers acts on the current context, which may be another device's by
      // now. Sources go before buffers, because OpenAL refuses to delete a buffer still attached
      // to a source.
      alcMakeContextCurrent(context);
      for (auto& [key, v] : voices) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        dropStream(v);
        alDeleteSources(1, &v.source);
      }
      if (!freeSources.empty()) alDeleteSources(static_cast<ALsizei>(freeSources.size()), freeSources.data());
      for (auto& [key, b] : buffers) alDeleteBuffers(1, &b.id);
      // A context must not be current when it is destroyed, and it must be gone before its device
      // can close.
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  void current() const { alcMakeContextCurrent(context); }

  // Needs device to be open already. On false the context stays null, and the destructor closes
  // the device alone.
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

  // Returns the clip's buffer, decoding and uploading it on first use, or null if it has no
  // samples or OpenAL refuses. The pointer stays valid while the entry is in the map, since a
  // std::map doesn't move its nodes.
  Buffer* bufferFor(const std::shared_ptr<const AudioClip>& clip, bool mono) {
    if (!clip || clip->frames() <= 0) return nullptr;
    // A mono clip has no separate downmix.
    if (clip->channels() == 1) mono = false;
    auto key = std::make_pair(clip->id(), mono);
    auto it = buffers.find(key);
    if (it != buffers.end()) return &it->second;
    int channels = clip->channels();
    // The clip hands its samples over and may keep none: this buffer is then their only copy.
    std::shared_ptr<const Pcm16> samples = clip->samples();
    if (!samples || samples->empty()) return nullptr;
    std::vector<std::int16_t> mixed;
    const Pcm16* pcm = samples.get();
    if (mono || channels > 2) {
      // channels goes in as the clip's count and comes back as the downmix's: a six-channel clip
      // not wanted in mono leaves here with 2.
      mixed = downmix(*samples, clip->channels(), mono, channels);
      pcm = &mixed;
    }
    Buffer b;
    // Clears any older error, so the checks below report on these calls alone.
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
    // Frames, not samples: a stereo clip of 1000 frames has 2000 samples, and playback offsets
    // count frames.
    b.frames = static_cast<int>(clip->frames());
    return &buffers.emplace(key, b).first->second;
  }

  // Finds the voice for a key, or makes one from an idle source before asking OpenAL for a new
  // one. Null means no source could be had. Pointers to voices survive later insertions, as an
  // unordered_map keeps its elements in place.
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
      if (alGetError() != AL_NO_ERROR) {
        if (!warnedOutOfVoices)
          log::warning("AudioServer: all " + std::to_string(voices.size()) +
                       " voices are in use; sounds beyond them are not heard");
        warnedOutOfVoices = true;
        return nullptr;
      }
    }
    // Positions arrive relative to the listener, so the source must not have the listener's own
    // position taken off again.
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    return &voices.emplace(key, std::move(v)).first->second;
  }

  // Leaves the source reusable, but the entry in voices is still there: the caller must erase it,
  // or two voices would share one source.
  void freeVoice(Voice& v) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    dropStream(v);
    freeSources.push_back(v.source);
  }

  // The caller must have stopped the source and set its buffer to 0 first; buffers still queued on
  // it can't be deleted.
  void dropStream(Voice& v) {
    if (!v.stream) return;
    for (auto& [b, n] : v.stream->queued) alDeleteBuffers(1, &b);
    if (!v.stream->spare.empty()) alDeleteBuffers(static_cast<ALsizei>(v.stream->spare.size()), v.stream->spare.data());
    v.stream.reset();
    v.streamClip = 0;
  }

  // Decodes one chunk from the stream's position (wrapping when looping)
  // and queues it. False at the end of a clip that does not loop.
  bool queueChunk(Voice& v) {
    Stream& st = *v.stream;
    if (st.ended) return false;
    st.out.clear();
    int got = 0;
    while (got < Stream::kChunkFrames) {
      // A looping clip wraps inside a chunk, so the join has no gap. With 10000 frames, the second
      // chunk takes the 1808 frames from 8192 on, then 6384 from the start. Without looping the
      // chunk just ends short.
      if (st.nextFrame >= st.frames) {
        if (!st.loop || st.frames <= 0) break;
        st.nextFrame = 0;
        sf_seek(st.file, 0, SEEK_SET);
      }
      const int want = static_cast<int>(std::min<std::int64_t>(Stream::kChunkFrames - got, st.frames - st.nextFrame));
      st.raw.resize(static_cast<std::size_t>(want) * st.fileChannels);
      const int n = static_cast<int>(sf_readf_short(st.file, st.raw.data(), want));
      if (n <= 0) {
        // Treating this as the end lets the test at the top of the loop decide between wrapping
        // and stopping.
        st.nextFrame = st.frames;  // the file is shorter than its header said
        continue;
      }
      const std::size_t base = st.out.size();
      if (st.channels == st.fileChannels) {
        st.out.insert(st.out.end(), st.raw.begin(), st.raw.begin() + static_cast<std::ptrdiff_t>(n) * st.channels);
      } else {
        st.out.resize(base + static_cast<std::size_t>(n) * st.channels);
        std::int16_t* dst = &st.out[base];
        for (int f = 0; f < n; ++f) {
          const std::int16_t* frame = &st.raw[static_cast<std::size_t>(f) * st.fileChannels];
          if (st.channels == 1) {
            int sum = 0;
            for (int c = 0; c < st.fileChannels; ++c) sum += frame[c];
            *dst++ = static_cast<std::int16_t>(sum / st.fileChannels);
          } else {
            int l = 0, r = 0;
            for (int c = 0; c < st.fileChannels; ++c) (c % 2 ? r : l) += frame[c];
            *dst++ = static_cast<std::int16_t>(l / ((st.fileChannels + 1) / 2));
            *dst++ = static_cast<std::int16_t>(r / std::max(1, st.fileChannels / 2));
          }
        }
      }
      got += n;
      st.nextFrame += n;
    }
    // A short last chunk is still queued; the call after it finds nothing left and sets ended,
    // which stays set until the stream restarts.
    if (got == 0) {
      st.ended = true;
      return false;
    }
    ALuint b = 0;
    if (!st.spare.empty()) {
      b = st.spare.back();
      st.spare.pop_back();
    } else {
      alGenBuffers(1, &b);
    }
    alBufferData(b, st.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, st.out.data(),
                 static_cast<ALsizei>(st.out.size() * sizeof(std::int16_t)), st.rate);
    alSourceQueueBuffers(v.source, 1, &b);
    // The frame count is kept because unqueueProcessed moves queueStart on by it, and the last
    // chunk may be shorter than the rest.
    st.queued.emplace_back(b, got);
    return true;
  }

  // Takes played buffers off the queue and moves queueStart past them. It must run before the
  // source's offset is read, since OpenAL counts that offset from the first buffer still queued.
  void unqueueProcessed(Voice& v) {
    Stream& st = *v.stream;
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !st.queued.empty()) {
      ALuint b = st.queued.front().first;
      alSourceUnqueueBuffers(v.source, 1, &b);
      st.queueStart += st.queued.front().second;
      // Wraps as the decoder did: for a looping clip of 10000 frames, two full chunks bring
      // queueStart to 16384, which is clip frame 6384.
      if (st.frames > 0 && st.queueStart >= st.frames) st.queueStart %= st.frames;
      st.queued.pop_front();
      st.spare.push_back(b);
    }
  }

  // Drops what is queued and decodes again from frame.
  void restartStream(Voice& v, std::int64_t frame) {
    ++streamRestarts;
    Stream& st = *v.stream;
    alSourceStop(v.source);
    // Setting the buffer to 0 takes the whole queue off the source, played or not, so all its ids
    // can go to spare. The source must be stopped for this.
    alSourcei(v.source, AL_BUFFER, 0);
    for (auto& [b, n] : st.queued) st.spare.push_back(b);
    st.queued.clear();
    st.ended = false;
    // A position past the end lands on the last frame, so there is something to decode.
    st.nextFrame = std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(0, st.frames - 1));
    st.queueStart = st.nextFrame;
    sf_seek(st.file, st.nextFrame, SEEK_SET);
    // Fills the queue up to four buffers or the clip's end. Starting playback is left to the
    // caller, as a paused voice must stay silent.
    while (static_cast<int>(st.queued.size()) < Stream::kBuffers && queueChunk(v)) {
    }
  }

  // Makes v.stream decode this clip, keeping an open stream if the clip and the downmix are the
  // same. A new one has nothing queued yet; resetting jumps makes syncStream fill it through a
  // restart.
  bool openStream(Voice& v, const AudioClip& clip, bool mono) {
    if (v.stream && v.streamClip == clip.id() && v.streamMono == mono) return true;
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    // Forgets the shared buffer, so the voice binds it afresh if it later returns to a clip held
    // whole.
    v.buffer = 0;
    dropStream(v);
    auto st = std::make_unique<Stream>();
    SF_INFO info{};
    st->file = sf_open(clip.file().string().c_str(), SFM_READ, &info);
    if (!st->file) {
      log::warning("AudioServer: cannot stream '" + clip.file().string() + "': " + sf_strerror(nullptr));
      return false;
    }
    st->fileChannels = std::max(1, info.channels);
    st->channels = mono ? 1 : std::min(st->fileChannels, 2);
    st->rate = info.samplerate;
    st->frames = clip.frames();
    v.stream = std::move(st);
    v.streamClip = clip.id();
    v.streamMono = mono;
    v.frames = static_cast<int>(std::min<std::int64_t>(clip.frames(), 0x7fffffff));
    v.jumps = ~0ull;
    return true;
  }
};

OpenAlDevice::OpenAlDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenAlDevice::~OpenAlDevice() = default;

std::unique_ptr<OpenAlDevice> OpenAlDevice::openDefault() {
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(nullptr);
  if (!impl->device) return nullptr;
  // The temporary attribute list lives until the end of this statement, long enough for the
  // context to be created from it.
  if (!impl->finishOpen(withVoices({ALC_HRTF_SOFT, ALC_FALSE}).data())) return nullptr;
  return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(impl)));
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::openLoopback(int sampleRate) {
  // Loopback functions are an extension of OpenAL Soft, so they are looked up at run time; without
  // them there is no loopback device and the result is null.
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
  const std::vector<ALCint> attrs =
      withVoices({ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY,
                  sampleRate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
  if (!impl->finishOpen(attrs.data())) return nullptr;
  return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(impl)));
}

bool OpenAlDevice::loopback() const { return impl_->isLoopback; }
const std::string& OpenAlDevice::name() const { return impl_->name; }
int OpenAlDevice::voiceCount() const { return static_cast<int>(impl_->voices.size()); }
std::uint64_t OpenAlDevice::streamRestarts() const { return impl_->streamRestarts; }

int OpenAlDevice::voiceLimit() const {
  ALCint mono = 0, stereo = 0;
  alcGetIntegerv(impl_->device, ALC_MONO_SOURCES, 1, &mono);
  alcGetIntegerv(impl_->device, ALC_STEREO_SOURCES, 1, &stereo);
  return mono + stereo;
}

void OpenAlDevice::beginFrame() {
  impl_->current();
  for (auto& [key, v] : impl_->voices) v.seen = false;
}

namespace {
// Sends the properties that differ from the last ones sent. Values are compared after clamping, so
// a gain going from -0.5 to -0.2 stays 0 and sends nothing.
void applyProperties(Voice* v, const VoiceParams& p, bool hasSpatialize, bool hasRadius, bool alLoop) {
  const ALuint s = v->source;
  if (v->loop != static_cast<int>(alLoop)) {
    v->loop = alLoop;
    alSourcei(s, AL_LOOPING, alLoop ? AL_TRUE : AL_FALSE);
  }
  if (const float gain = std::max(0.0f, p.gain); v->gain != gain) {
    v->gain = gain;
    alSourcef(s, AL_GAIN, gain);
  }
  // OpenAL needs a positive pitch; a stopped clock is kept by the state and
  // the drift check.
  if (const float pitch = std::clamp(p.pitch, 0.01f, 16.0f); v->pitch != pitch) {
    v->pitch = pitch;
    alSourcef(s, AL_PITCH, pitch);
  }
  if (v->position != p.position) {
    v->position = p.position;
    alSource3f(s, AL_POSITION, p.position.x, p.position.y, p.position.z);
  }
  if (hasSpatialize && v->spatialize != static_cast<int>(p.spatialize)) {
    v->spatialize = p.spatialize;
    alSourcei(s, AL_SOURCE_SPATIALIZE_SOFT, p.spatialize ? AL_TRUE : AL_FALSE);
  }
  if (const float radius = std::max(0.0f, p.radius); hasRadius && v->radius != radius) {
    v->radius = radius;
    alSourcef(s, AL_SOURCE_RADIUS, radius);
  }
}

// Distance in frames between two positions, the short way round for a loop: in 1000 frames, 10 and
// 990 are 20 apart, not 980. Otherwise a voice that wraps slightly before the state would look a
// whole clip off.
double loopDistance(double a, double b, bool loop, double frames) {
  double d = std::abs(a - b);
  if (loop && frames > 0) d = std::min(d, frames - d);
  return d;
}
}  // namespace

void OpenAlDevice::sync(std::uint64_t key, const VoiceParams& p, double toleranceSeconds) {
  // Returning before the voice is marked as seen means endFrame frees the one this key may have
  // had.
  if (!p.clip || p.clip->frames() <= 0) return;
  if (p.clip->streamed()) {
    syncStream(key, p, toleranceSeconds);
    return;
  }
  Buffer* buffer = impl_->bufferFor(p.clip, p.mono);
  if (!buffer) return;
  Voice* v = impl_->voiceFor(key);
  if (!v) return;
  v->seen = true;
  const ALuint s = v->source;
  // The key now plays a clip held whole: the stream's buffers must come off the source before they
  // are deleted.
  if (v->stream) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    impl_->dropStream(*v);
    v->buffer = 0;
  }
  if (v->buffer != buffer->id) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer->id));
    v->buffer = buffer->id;
    v->frames = buffer->frames;
    v->jumps = ~0ull;
  }
  applyProperties(v, p, impl_->hasSpatialize, impl_->hasRadius, p.loop);

  // An offset at or past the end is an error in OpenAL, so frame 1000 of a 1000-frame clip becomes
  // 999.
  const ALint target = static_cast<ALint>(std::clamp(p.frame, 0.0, static_cast<double>(std::max(0, v->frames - 1))));
  ALint state = AL_INITIAL;
  alGetSourcei(s, AL_SOURCE_STATE, &state);
  const bool jumped = v->jumps != p.jumps;
  v->jumps = p.jumps;
  if (p.paused) {
    if (state == AL_PLAYING) alSourcePause(s);
    // state was read before the pause above, so a voice paused just now is also moved to the exact
    // position. After that it is left alone until a jump.
    if (jumped || state != AL_PAUSED) alSourcei(s, AL_SAMPLE_OFFSET, target);
    return;
  }
  // Covers a new voice, a paused one and one that reached its end while the state still wants it
  // playing.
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
  // With a tolerance of 0.1 s, a 44100 Hz clip may be 4410 frames off before it is set back. Small
  // differences are left, as each correction can be heard as a skip.
  if (loopDistance(offset, target, p.loop, v->frames) > toleranceSeconds * p.clip->sampleRate())
    alSourcei(s, AL_SAMPLE_OFFSET, target);
}

void OpenAlDevice::syncStream(std::uint64_t key, const VoiceParams& p, double toleranceSeconds) {
  Voice* v = impl_->voiceFor(key);
  if (!v) return;
  v->seen = true;
  // A clip with one channel needs no downmix, so a change of p.mono doesn't reopen its file.
  const bool mono = p.mono && p.clip->channels() > 1;
  if (!impl_->openStream(*v, *p.clip, mono)) return;
  Stream& st = *v->stream;
  st.loop = p.loop;
  // The decoder loops, not the voice: a looping voice would replay its queue.
  applyProperties(v, p, impl_->hasSpatialize, impl_->hasRadius, false);

  const ALuint s = v->source;
  const std::int64_t target = static_cast<std::int64_t>(p.frame);
  ALint state = AL_INITIAL;
  alGetSourcei(s, AL_SOURCE_STATE, &state);
  const bool jumped = v->jumps != p.jumps;
  v->jumps = p.jumps;
  impl_->unqueueProcessed(*v);
  if (p.paused) {
    if (state == AL_PLAYING) alSourcePause(s);
    if (jumped) impl_->restartStream(*v, target);  // stays stopped until resumed
    return;
  }
  if (state == AL_PAUSED && !jumped) {
    alSourcePlay(s);
    // Updated by hand, or the test below would take the resumed voice for a stopped one and decode
    // it all again.
    state = AL_PLAYING;
  }
  // A source that isn't playing here is new, was refilled while paused, or ran out of buffers; its
  // queue can't be trusted to match the target.
  bool restart = jumped || state != AL_PLAYING;
  if (!restart) {
    ALint offset = 0;
    alGetSourcei(s, AL_SAMPLE_OFFSET, &offset);
    // The queue can run across the loop's end: from queueStart 6384 in 10000 frames, an offset of
    // 4000 is heard as frame 384.
    const double heard = static_cast<double>((st.queueStart + offset) % std::max<std::int64_t>(1, st.frames));
    restart = loopDistance(heard, static_cast<double>(target), p.loop, static_cast<double>(st.frames)) >
              toleranceSeconds * p.clip->sampleRate();
  }
  if (restart) {
    impl_->restartStream(*v, target);
    alSourcePlay(s);
    return;
  }
  while (static_cast<int>(st.queued.size()) < Stream::kBuffers && impl_->queueChunk(*v)) {
  }
}

// Voices go first, so a buffer whose last voice ended in this frame can be deleted in the same
// pass.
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
    // Streaming voices have buffer 0, which is no real buffer's id, so they hold nothing here.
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
