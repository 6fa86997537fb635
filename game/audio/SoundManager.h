#pragma once
// The game's audio service: two music sources with fades and cross-fades,
// the five mixer volumes in decibels, and a pool of sound-effect sources
// behind PlaySFX.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ObjectPool.h"
#include "game/core/PersistentSingleton.h"

namespace AudioSystem {

using AudioClipRef = std::shared_ptr<hush::AudioClip>;

class SoundManager : public PersistentSingleton<SoundManager> {
 public:
  // Designer-set.
  hush::Ref<hush::AudioMixer> audioMixer;
  hush::Ref<hush::AudioSource> musicAudioSourceA;
  hush::Ref<hush::AudioSource> musicAudioSourceB;
  hush::Ref<hush::AudioSource> sfxAudioSource;  // template of the pooled sources
  int defaultCapacity = 10;
  int maxSize = 20;
  int maxSimultaneousSFXPlaying = 12;

  std::unique_ptr<hush::ObjectPool<hush::Ref<hush::AudioSource>>> sfxAudioSorucePool;
  hush::Ref<hush::AudioSource> activeMusicAudioSource;
  bool sfxMute = false;
  bool isMusicFading = false;
  std::string masterVolumeHash = "MasterVolume";
  std::string musicVolumeHash = "MusicVolume";
  std::string sfxVolumeHash = "SFXVolume";
  std::string explosionSFXVolumeHash = "ExplosionSFXVolume";
  std::string commonSFXVolumeHash = "CommonSFXVolume";
  float MIN_VOLUME = 0.0001f;
  float minPitch = 0.9f;
  float maxPitch = 1.2f;
  hush::Ref<hush::AudioMixerGroup> explosionMixerGroup;
  hush::Ref<hush::AudioMixerGroup> commonMixerGroup;
  std::vector<hush::SequenceHandle> activeAudioSequences;
  std::vector<hush::Ref<hush::AudioSource>> activeSFXSources;
  int currentSFXCount = 0;

  // Music: all act on activeMusicAudioSource.
  void PlayMusic(const AudioClipRef& audioClip, float volume, bool loop);
  void PlayRandomMusic(const std::vector<AudioClipRef>& audioClips, float volume, bool loop);
  void PauseMusic();
  void StopMusic();
  void ResumeMusic();
  void CrossfadeMusic(const AudioClipRef& audioClip, float fadeDuration);
  void CrossNotFadeMusic(const AudioClipRef& audioClip, float minFadeVolume, float fadeDuration);
  void ToggleMusic();

  // Linear volumes, converted to decibels for the mixer's exposed parameters.
  void SetMasterVolume(float volume);
  void SetMusicVolume(float volume);
  void SetSFXVolume(float volume);
  void SetExplosionSFXVolume(float volume);
  void SetCommonSFXVolume(float volume);
  void ToggleSFX();
  // The decibel value the setters write: clamp to 0..1, floor at MIN_VOLUME, 20 log10.
  float ToDecibels(float volume) const;

  // Plays a clip through a pooled source attached to parent (none: the scene
  // root) at its origin. Returns the source used, or null when the limit of
  // simultaneous sounds is reached. An explosive sound ducks the ordinary
  // sound effects and the music for half its length.
  hush::AudioSource* PlaySFX(const AudioClipRef& audioClip, hush::SceneObject* parent = nullptr, float volume = 1.0f,
                             bool randomPitch = false, float pitch = 1.0f, bool spatial = false,
                             float minDistance = 0.0f, float maxDistance = 20.0f, bool explosive = false);
  void PlayRandomSFX(const std::vector<AudioClipRef>& audioClips, hush::SceneObject* parent = nullptr,
                     float volume = 1.0f, bool randomPitch = false, float pitch = 1.0f, bool spatial = false,
                     float minDistance = 0.0f, float maxDistance = 20.0f);
  // Returns a source handed out by PlaySFX to the pool before its clip ends.
  void ReleaseAudio(hush::AudioSource* audioSource);
  void CancelAllAudio(bool stopMusic, bool stopSFX, bool resetVolumes);

 protected:
  void onFirstFrame() override;

 private:
  void initialSFXAudioPool();
  void resetAllVolumes();
  void setParameter(const std::string& name, float volume);
  hush::Sequence FadeBetweenTracks(AudioClipRef newClip, float duration);
  hush::Sequence FadeMusic(AudioClipRef audioClip, float minFadeVolume, float duration);
  hush::Sequence releaseOnFinished(hush::Ref<hush::AudioSource> audioSource,
                                   hush::Ref<hush::SceneObject> originalParent);
  hush::Sequence explosionSoundTimer(hush::Ref<hush::AudioSource> audioSource, float targetVolume,
                                     float transitionDuration);
  hush::SequenceHandle startTrackedSequence(hush::Sequence routine);
  void trackSFXSource(hush::AudioSource* source);
  void untrackSFXSource(hush::AudioSource* source);
  bool isTracked(const hush::AudioSource* source) const;
  void stopAllAudioSequences();
  void releaseAllActiveSFX();
  // Hands a source back to the pool once: ends its pending release sequence
  // and counts it off currentSFXCount.
  void returnToPool(hush::AudioSource& source);

  // The release sequence of each source in use, so that an early release ends it.
  std::vector<std::pair<hush::Ref<hush::AudioSource>, hush::SequenceHandle>> releaseSequences_;
};

}  // namespace AudioSystem
