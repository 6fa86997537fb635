/*
 * Plays music on two sources and sound effects on pooled copies of a template source, and sets
 * mixer volumes in decibels. An effect is taken from the pool, counted, tracked and attached to a
 * parent, and a sequence started with it returns it when it ends. ReleaseAudio and CancelAllAudio
 * can return it sooner, and then they stop that sequence first. The count, the tracking list and
 * the list of release sequences must change together, or a source could be released twice or the
 * limit drift.
 */
#include "game/audio/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace hush;

namespace AudioSystem {

// --- start-up and pool ---------------------------------------------------------

void SoundManager::onFirstFrame() {
  // A duplicate removes its object at the end of its first frame; it must not
  // start the music or build a pool of its own meanwhile.
  if (object().destroyed()) return;
  // An effect played before the first frame has already built the pool; building another would
  // discard it.
  if (!sfxAudioSorucePool) initialSFXAudioPool();
  if (AudioMixer* mixer = audioMixer.get()) {
    explosionMixerGroup = mixer->findGroup("Explosion");
    commonMixerGroup = mixer->findGroup("Common");
    // Without the group a sound still plays, straight to the master output.
    if (!explosionMixerGroup)
      log::warning("SoundManager: the audio mixer has no group matching \"Explosion\"; explosive sounds bypass it.");
    if (!commonMixerGroup)
      log::warning("SoundManager: the audio mixer has no group matching \"Common\"; ordinary sounds bypass it.");
  }
  // Source A starts as the active one; a crossfade later hands that role to the other source.
  activeMusicAudioSource = musicAudioSourceA;
  if (AudioSource* a = musicAudioSourceA.get()) a->play();
}

// Builds the pool from hooks that make, wake, reset and destroy sources. Some hooks capture this
// manager, so the pool must not be used after it is gone. Negative capacity settings become 0
// before the cast, as they would otherwise turn into huge unsigned sizes.
void SoundManager::initialSFXAudioPool() {
  ObjectPool<Ref<AudioSource>>::Hooks hooks;
  hooks.create = [this]() -> Ref<AudioSource> {
    AudioSource* tmpl = sfxAudioSource.get();
    // Without a template the hook yields an empty reference, which PlaySFX checks for after taking
    // a source.
    if (!tmpl) return {};
    // Copies go through the type registry, which hooks itself into the world
    // on first use (a level load does that; a world built in code may not have).
    reflect::TypeRegistry::global();
    // Copies the template's whole object, not just its AudioSource, so whatever else sits on it
    // comes along.
    SceneObject& copy = world().instantiate(tmpl->object(), nullptr);
    return copy.getComponent<AudioSource>();
  };
  hooks.onGet = [](Ref<AudioSource>& s) {
    if (s) s->object().setActive(true);
  };
  hooks.onRelease = [](Ref<AudioSource>& s) {
    if (!s) return;
    // Playback ends and the clip is let go before the object sleeps, so an idle source holds no
    // clip. The other settings stay, and PlaySFX writes its own over them.
    s->stop();
    s->clip = nullptr;
    s->object().setActive(false);
  };
  hooks.onDestroy = [this](Ref<AudioSource>& s) {
    if (s) world().destroy(s->object());
  };
  // A source can be destroyed along with the node it was attached to, so a live reference is not
  // enough: its object must not be marked destroyed either.
  hooks.usable = [](const Ref<AudioSource>& s) { return s.alive() && !s->object().destroyed(); };
  // The pool also refuses a source that is already idle; returnToPool keeps
  // that from happening in the first place.
  sfxAudioSorucePool = std::make_unique<ObjectPool<Ref<AudioSource>>>(
      std::move(hooks), true, static_cast<std::size_t>(std::max(0, defaultCapacity)),
      static_cast<std::size_t>(std::max(0, maxSize)));
}

// --- music -----------------------------------------------------------------------

void SoundManager::PlayMusic(const AudioClipRef& audioClip, float volume, bool loop) {
  AudioSource* s = activeMusicAudioSource.get();
  if (!s) return;
  s->clip = audioClip;
  s->setVolume(volume);
  s->loop = loop;
  s->play();
}

void SoundManager::PlayRandomMusic(const std::vector<AudioClipRef>& audioClips, float volume, bool loop) {
  if (audioClips.empty()) return;
  // The size is passed as the upper bound, so this relies on the integer range leaving that bound
  // out.
  PlayMusic(audioClips[world().random().range(0, static_cast<int>(audioClips.size()))], volume, loop);
}

void SoundManager::PauseMusic() {
  if (AudioSource* s = activeMusicAudioSource.get()) s->pause();
}

void SoundManager::StopMusic() {
  if (AudioSource* s = activeMusicAudioSource.get()) s->stop();
}

void SoundManager::ResumeMusic() {
  if (AudioSource* s = activeMusicAudioSource.get()) s->resume();
}

void SoundManager::CrossfadeMusic(const AudioClipRef& audioClip, float fadeDuration) {
  // A request made during a fade is dropped, not queued.
  if (isMusicFading) return;
  startSequence(FadeBetweenTracks(audioClip, fadeDuration));
}

void SoundManager::CrossNotFadeMusic(const AudioClipRef& audioClip, float minFadeVolume, float fadeDuration) {
  // Shares the flag with CrossfadeMusic, so the two kinds of fade cannot run over each other.
  if (isMusicFading) return;
  startSequence(FadeMusic(audioClip, minFadeVolume, fadeDuration));
}

void SoundManager::ToggleMusic() {
  // Both sources are switched, so muting also holds when a crossfade moves the music to the other
  // one.
  if (AudioSource* a = musicAudioSourceA.get()) a->mute = !a->mute;
  if (AudioSource* b = musicAudioSourceB.get()) b->mute = !b->mute;
}

// The clip is taken by value because the coroutine runs on after the caller's reference may be
// gone. The sources are held as Ref and tested again after each wait, since either can be
// destroyed between frames.
Sequence SoundManager::FadeBetweenTracks(AudioClipRef newClip, float duration) {
  isMusicFading = true;
  Ref<AudioSource> oldSource = activeMusicAudioSource;
  Ref<AudioSource> newSource = oldSource == musicAudioSourceA ? musicAudioSourceB : musicAudioSourceA;
  if (!oldSource || !newSource) {
    // The flag must be cleared on this way out too, or each later fade would be refused.
    isMusicFading = false;
    co_return;
  }
  newSource->clip = newClip;
  newSource->setVolume(0.0f);
  newSource->play();
  float elapsed = 0.0f;
  // The old source's volume is both where it starts falling and where the new one ends. From 0.8,
  // a quarter of the way through, the old one is at about 0.6 and the new one at 0.2.
  const float startVolume = oldSource->volume;
  while (elapsed < duration) {
    // Time moves on before t is taken, so the last pass reaches t = 1 and the new source its full
    // volume.
    elapsed += deltaTime();
    const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    if (oldSource) oldSource->setVolume(startVolume + (0.0001f - startVolume) * t);
    if (newSource) newSource->setVolume(t * startVolume);
    co_await nextFrame();
  }
  if (oldSource) oldSource->stop();
  // The next crossfade compares against this to pick the other source.
  activeMusicAudioSource = newSource;
  isMusicFading = false;
}

// Uses one source only: its volume goes down, the clip is changed, and the volume comes up again.
// Each half lasts the given duration, so the whole takes about twice that.
Sequence SoundManager::FadeMusic(AudioClipRef audioClip, float minFadeVolume, float duration) {
  isMusicFading = true;
  Ref<AudioSource> source = activeMusicAudioSource;
  if (!source) {
    isMusicFading = false;
    co_return;
  }
  const float startVolume = source->volume;
  float t = 0.0f;
  while (t < duration) {
    // From volume 1 to a minimum of 0.2 over 2 seconds, this gives 0.6 after 1 second.
    if (source) source->setVolume(startVolume + (minFadeVolume - startVolume) * std::clamp(t / duration, 0.0f, 1.0f));
    co_await nextFrame();
    t += deltaTime();
  }
  if (source) {
    source->clip = audioClip;
    // The new clip is started here, between the two halves, when the old one is at its quietest.
    source->play();
  }
  t = 0.0f;
  while (t < duration) {
    if (source) source->setVolume(0.0001f + (startVolume - 0.0001f) * std::clamp(t / duration, 0.0f, 1.0f));
    co_await nextFrame();
    t += deltaTime();
  }
  isMusicFading = false;
}

// --- mixer volumes ------------------------------------------------------------------

float SoundManager::ToDecibels(float volume) const {
  // Volume 1 gives 0 dB and 0.5 about -6 dB.
  float v = std::clamp(volume, 0.0f, 1.0f);
  // Written as a negated test so that NaN, which passes through the clamp, also ends at the
  // minimum. The floor keeps zero away from the logarithm, where it would give minus infinity.
  if (!(v > MIN_VOLUME)) v = MIN_VOLUME;
  return 20.0f * std::log10(v);
}

void SoundManager::setParameter(const std::string& name, float volume) {
  // Without a mixer the volume calls do nothing.
  if (AudioMixer* mixer = audioMixer.get()) mixer->setParameter(name, ToDecibels(volume));
}

void SoundManager::SetMasterVolume(float volume) { setParameter(masterVolumeHash, volume); }
void SoundManager::SetMusicVolume(float volume) { setParameter(musicVolumeHash, volume); }
void SoundManager::SetSFXVolume(float volume) { setParameter(sfxVolumeHash, volume); }
void SoundManager::SetExplosionSFXVolume(float volume) { setParameter(explosionSFXVolumeHash, volume); }
void SoundManager::SetCommonSFXVolume(float volume) { setParameter(commonSFXVolumeHash, volume); }

void SoundManager::ToggleSFX() {
  // sfxMute still holds the old state here, so the flip has to come after.
  SetSFXVolume(sfxMute ? 1.0f : 0.0f);
  sfxMute = !sfxMute;
}

void SoundManager::resetAllVolumes() {
  SetMasterVolume(1.0f);
  SetMusicVolume(1.0f);
  SetSFXVolume(1.0f);
  SetExplosionSFXVolume(1.0f);
  SetCommonSFXVolume(1.0f);
}

// --- sound effects --------------------------------------------------------------------

AudioSource* SoundManager::PlaySFX(const AudioClipRef& audioClip, SceneObject* parent, float volume, bool randomPitch,
                                   float pitch, bool spatial, float minDistance, float maxDistance, bool explosive) {
  // The count covers sources taken from the pool and not yet returned; at the limit a new sound is
  // dropped and no playing one is cut short.
  if (currentSFXCount >= maxSimultaneousSFXPlaying) return nullptr;
  // Callers that run before this service's first frame still find a pool.
  if (!sfxAudioSorucePool) initialSFXAudioPool();
  // Idle copies can still be played without a template; only making a new one needs it.
  if (!sfxAudioSource && sfxAudioSorucePool->countIdle() == 0) {
    log::warning("SoundManager: no sound effect source template is set; the sound is not played.");
    return nullptr;
  }
  Ref<AudioSource> source = sfxAudioSorucePool->get();
  if (!source) return nullptr;
  // Counted only once a source is really in hand, so a failed get leaves the count as it was.
  ++currentSFXCount;
  trackSFXSource(source.get());

  // Read before the move below, so that the release sequence can put the source back where it was.
  Ref<SceneObject> originalParent = source->object().parent();
  source->object().setParent(parent, true);
  // Places the sound at its parent's origin, whatever position the last use left.
  source->transform().setLocalPosition(Vec3(0.0f));

  source->setVolume(volume);
  source->rolloff = spatial ? AudioRolloff::Linear : AudioRolloff::Logarithmic;
  source->clip = audioClip;
  // With randomPitch the pitch argument is ignored and a value between minPitch and maxPitch is
  // drawn.
  source->pitch = randomPitch ? world().random().range(minPitch, maxPitch) : pitch;
  source->spatialBlend = spatial ? 1.0f : 0.0f;
  source->minDistance = minDistance;
  source->maxDistance = maxDistance;
  source->output = explosive ? explosionMixerGroup : commonMixerGroup;
  source->play();

  // Lowers the common effects and the music to 0.2 while the explosion sounds, then brings them
  // back over 0.2 seconds. It is tracked apart from the release sequence so that cancelling can
  // stop it on its own.
  if (explosive) startTrackedSequence(explosionSoundTimer(source, 0.2f, 0.2f));
  SequenceHandle release = startSequence(releaseOnFinished(source, originalParent));
  // A sequence that has already ended has returned its source, so no entry is kept for it.
  if (release.running()) releaseSequences_.emplace_back(source, release);
  return source.get();
}

void SoundManager::PlayRandomSFX(const std::vector<AudioClipRef>& audioClips, SceneObject* parent, float volume,
                                 bool randomPitch, float pitch, bool spatial, float minDistance, float maxDistance) {
  if (audioClips.empty()) return;
  const AudioClipRef& clip = audioClips[world().random().range(0, static_cast<int>(audioClips.size()))];
  // These sounds are played as ordinary ones, so they go to the common group and do not lower the
  // music.
  PlaySFX(clip, parent, volume, randomPitch, pitch, spatial, minDistance, maxDistance, false);
}

// Waits for the sound to end, then undoes what PlaySFX set up: the entry, the parent, the
// tracking, the pool and the count.
Sequence SoundManager::releaseOnFinished(Ref<AudioSource> audioSource, Ref<SceneObject> originalParent) {
  if (audioSource && audioSource->clip) {
    // An upper limit for a source that keeps reporting that it plays. A clip of 2.5 seconds begun
    // at game time 10 is given up at 13.5.
    const double deadline = gameTime() + audioSource->clip->lengthSeconds() + 1.0;
    while (audioSource && audioSource->playing() && gameTime() < deadline) co_await nextFrame();
  }
  // A source without a clip goes back the same way as any other, so that it
  // is not left tracked (a later cancel would release it a second time).
  std::erase_if(releaseSequences_, [&](const auto& e) { return e.first == audioSource || !e.first; });
  if (!audioSource) {
    // Destroyed with the node it was attached to: nothing to pool, but it no
    // longer plays.
    std::erase_if(activeSFXSources, [](const Ref<AudioSource>& s) { return !s; });
    // The destroyed source still held a place under the limit, which is freed here.
    --currentSFXCount;
    co_return;
  }
  // Taken off the node it played on before pooling, so that destroying the node later does not
  // take an idle source with it.
  audioSource->object().setParent(originalParent.get(), true);
  // Untracked before it is pooled, so a later ReleaseAudio on the same pointer finds nothing to
  // return.
  untrackSFXSource(audioSource.get());
  sfxAudioSorucePool->release(audioSource);
  --currentSFXCount;
}

Sequence SoundManager::explosionSoundTimer(Ref<AudioSource> audioSource, float targetVolume, float transitionDuration) {
  SetCommonSFXVolume(targetVolume);
  SetMusicVolume(targetVolume);
  // A 3 second clip keeps the volumes down for 1.5 seconds; without a clip the recovery starts
  // with no such hold.
  const float half = audioSource && audioSource->clip ? audioSource->clip->length() * 0.5f : 0.0f;
  co_await seconds(half);
  float timer = 0.0f;
  while (timer < transitionDuration) {
    timer += deltaTime();
    const float t = std::clamp(timer / transitionDuration, 0.0f, 1.0f);
    // With a target of 0.2, halfway through the transition gives 0.6, and the last pass gives 1.
    const float v = targetVolume + (1.0f - targetVolume) * t;
    SetCommonSFXVolume(v);
    SetMusicVolume(v);
    co_await nextFrame();
  }
}

SequenceHandle SoundManager::startTrackedSequence(Sequence routine) {
  // Drops finished handles on each start, so the list does not grow with every explosion.
  std::erase_if(activeAudioSequences, [](const SequenceHandle& h) { return !h.running(); });
  SequenceHandle h = startSequence(std::move(routine));
  activeAudioSequences.push_back(h);
  return h;
}

void SoundManager::trackSFXSource(AudioSource* source) {
  // Keeps each source in the list at most once, and null out of it.
  if (!source || isTracked(source)) return;
  activeSFXSources.emplace_back(source);
}

void SoundManager::untrackSFXSource(AudioSource* source) {
  if (!source) return;
  // References to destroyed sources do not match here, as the pointer sought is not null.
  std::erase_if(activeSFXSources, [source](const Ref<AudioSource>& s) { return s.get() == source; });
}

bool SoundManager::isTracked(const AudioSource* source) const {
  return std::any_of(activeSFXSources.begin(), activeSFXSources.end(),
                     [source](const Ref<AudioSource>& s) { return s.get() == source; });
}

// Expects a source that ReleaseAudio has just untracked, and a pool that exists.
void SoundManager::returnToPool(AudioSource& source) {
  for (auto it = releaseSequences_.begin(); it != releaseSequences_.end(); ++it) {
    if (it->first.get() == &source) {
      // The pending sequence has to stop first; left running, it would release the source and
      // lower the count a second time when the sound ended.
      it->second.stop();
      releaseSequences_.erase(it);
      break;
    }
  }
  sfxAudioSorucePool->release(Ref<AudioSource>(&source));
  --currentSFXCount;
}

void SoundManager::ReleaseAudio(AudioSource* audioSource) {
  // Only a source that is out of the pool can go back to it, and only once.
  if (!audioSource || !isTracked(audioSource) || !sfxAudioSorucePool) return;
  untrackSFXSource(audioSource);
  // Detached from its node before the pool puts it to sleep.
  audioSource->object().setParent(nullptr, true);
  returnToPool(*audioSource);
}

void SoundManager::stopAllAudioSequences() {
  // These are the explosion timers only; release sequences are kept in a list of their own. The
  // mixer volumes stay at whatever value a stopped timer last set.
  for (SequenceHandle& h : activeAudioSequences)
    if (!h.empty()) h.stop();
  activeAudioSequences.clear();
}

void SoundManager::releaseAllActiveSFX() {
  // Their release sequences end here; each source goes back exactly once.
  for (auto& [source, handle] : releaseSequences_) handle.stop();
  releaseSequences_.clear();
  // The list is moved out first, so no source still counts as tracked while it is being released.
  std::vector<Ref<AudioSource>> sources = std::move(activeSFXSources);
  activeSFXSources.clear();
  for (const Ref<AudioSource>& s : sources) {
    AudioSource* source = s.get();
    // A destroyed source has nothing to return.
    if (!source) continue;
    source->stop();
    // The source goes under this manager's own object, away from the node it was playing on.
    source->object().setParent(&object(), true);
    if (sfxAudioSorucePool) sfxAudioSorucePool->release(s);
  }
  // Set to zero rather than counted down, which also covers the destroyed sources skipped above.
  currentSFXCount = 0;
}

void SoundManager::CancelAllAudio(bool stopMusic, bool stopSFX, bool resetVolumes) {
  // Stops the explosion timers before anything else, so that none of them writes a volume after
  // the reset at the end.
  stopAllAudioSequences();
  if (stopMusic) {
    // Both sources are stopped because during a crossfade both are playing.
    if (AudioSource* a = musicAudioSourceA.get()) a->stop();
    if (AudioSource* b = musicAudioSourceB.get()) b->stop();
    isMusicFading = false;
  }
  if (stopSFX) releaseAllActiveSFX();
  if (resetVolumes) resetAllVolumes();
}

}  // namespace AudioSystem

HUSH_REGISTER_TYPES(registerSoundManagerTypes) {
  using AudioSystem::SoundManager;
  // The ops listed take no argument or a single float; playing a clip or starting a fade is left
  // to code.
  auto b = registry.component<SoundManager>("SoundManager");
  registerSingletonFields(b);
  b.field("audioMixer", &SoundManager::audioMixer)
      .field("musicAudioSourceA", &SoundManager::musicAudioSourceA)
      .field("musicAudioSourceB", &SoundManager::musicAudioSourceB)
      .field("sfxAudioSource", &SoundManager::sfxAudioSource)
      .field("defaultCapacity", &SoundManager::defaultCapacity)
      .field("maxSize", &SoundManager::maxSize)
      .field("maxSimultaneousSFXPlaying", &SoundManager::maxSimultaneousSFXPlaying)
      .op("PauseMusic", &SoundManager::PauseMusic)
      .op("StopMusic", &SoundManager::StopMusic)
      .op("ResumeMusic", &SoundManager::ResumeMusic)
      .op("ToggleMusic", &SoundManager::ToggleMusic)
      .op("ToggleSFX", &SoundManager::ToggleSFX)
      .op("SetMasterVolume", &SoundManager::SetMasterVolume)
      .op("SetMusicVolume", &SoundManager::SetMusicVolume)
      .op("SetSFXVolume", &SoundManager::SetSFXVolume)
      .op("SetExplosionSFXVolume", &SoundManager::SetExplosionSFXVolume)
      .op("SetCommonSFXVolume", &SoundManager::SetCommonSFXVolume);
}
