/*
 * Runs a real World in 1/60 s steps and checks what the sound manager does to the music sources,
 * the mixer groups and its pool of effect sources. The fixture builds a small scene with clips
 * from a temporary folder and wires it to the manager before the build ends. A test then calls
 * start() for the first frame, acts through the manager and lets time pass with steps(). Music,
 * groups and pool are set up in that first frame, so start() comes before anything that relies on
 * them; the last test plays a sound ahead of it to cover that case.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioServer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/audio/SoundManager.h"

using namespace hush;
using AudioSystem::SoundManager;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Clips are written as small WAV files and read back, as a level would load them.
class ClipFolder {
 public:
  // A folder of its own: runs of the suite share the machine.
  ClipFolder() {
    // mkdtemp replaces the X's in the string it is given, so it needs a writable buffer, and dir_
    // can take the path only after the call.
    std::string pattern = (fs::temp_directory_path() / "hush_sound_manager_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary folder";
    dir_ = pattern;
  }
  ~ClipFolder() { fs::remove_all(dir_); }

  // The length is rounded to whole samples, because a float product need not come out exact: 0.25
  // s gives 6000 samples, which at 400 per game frame last 15 frames. The clip handed back is the
  // one read from disk. A second call with the same name writes to the same file.
  std::shared_ptr<AudioClip> clip(const std::string& name, float seconds) {
    const int rate = 24000;  // whole frames per game frame at 60 per second
    std::vector<float> s(static_cast<std::size_t>(std::lround(seconds * rate)));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(static_cast<float>(i) * 0.1f);
    const fs::path file = dir_ / (name + ".wav");
    AudioClip(name, 1, rate, std::move(s)).save(file);
    return AudioClip::loadFile(file);
  }

 private:
  fs::path dir_;
};

class SoundManagerTest : public ::testing::Test {
 protected:
  SoundManagerTest() {
    world.addSystem<AudioServer>();
    world.beginBuild();
    SceneObject& camera = world.createObject("Camera");
    camera.addComponent<AudioListener>();

    SceneObject& mixerObj = world.createObject("Mixer");
    mixer = &mixerObj.addComponent<AudioMixer>();
    // The parent decides which volumes a sound passes: Explosion and Common sit under SFX, SFX and
    // Music under Master. A common sound goes through three of them.
    auto group = [&](const char* name, SceneObject* parent) -> AudioMixerGroup& {
      return world.createObject(name, parent).addComponent<AudioMixerGroup>();
    };
    master = &group("Master", &mixerObj);
    music = &group("Music", &master->object());
    sfx = &group("SFX", &master->object());
    explosion = &group("Explosion", &sfx->object());
    common = &group("Common", &sfx->object());
    mixer->exposedParameters = {{"MasterVolume", master},
                                {"MusicVolume", music},
                                {"SFXVolume", sfx},
                                {"ExplosionSFXVolume", explosion},
                                {"CommonSFXVolume", common}};

    musicA = &world.createObject("Music A").addComponent<AudioSource>();
    musicB = &world.createObject("Music B").addComponent<AudioSource>();
    musicA->output = music;
    musicB->output = music;
    musicA->clip = clips.clip("theme", 30.0f);
    musicA->loop = true;
    SceneObject& tmpl = world.createObject("SFX Template");
    tmpl.setActive(false);
    sfxTemplate = &tmpl.addComponent<AudioSource>();

    manager = &world.createObject("Sound Manager").addComponent<SoundManager>();
    manager->audioMixer = mixer;
    manager->musicAudioSourceA = musicA;
    manager->musicAudioSourceB = musicB;
    manager->sfxAudioSource = sfxTemplate;
    world.endBuild();
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step(kFrame);
  }
  void start() { steps(1); }
  // The start value is far from any level used here, so a lookup that leaves db untouched also
  // fails the caller's comparison.
  float param(const char* name) {
    float db = 1234.0f;
    EXPECT_TRUE(mixer->getParameter(name, db));
    return db;
  }
  std::size_t idle() const { return manager->sfxAudioSorucePool->countIdle(); }

  // Declared before world and so destroyed after it: the sound files outlast the objects that use
  // them.
  ClipFolder clips;
  World world;
  AudioMixer* mixer = nullptr;
  AudioMixerGroup *master = nullptr, *music = nullptr, *sfx = nullptr, *explosion = nullptr, *common = nullptr;
  AudioSource *musicA = nullptr, *musicB = nullptr, *sfxTemplate = nullptr;
  SoundManager* manager = nullptr;
};

TEST_F(SoundManagerTest, StartUpPlaysTheFirstMusicSourceFindsTheGroupsAndBuildsAnEmptyPool) {
  EXPECT_EQ(SoundManager::TryGetInstance(), manager);
  start();
  EXPECT_TRUE(musicA->playing());
  EXPECT_EQ(manager->activeMusicAudioSource, musicA);
  EXPECT_EQ(manager->explosionMixerGroup, explosion);
  EXPECT_EQ(manager->commonMixerGroup, common);
  ASSERT_NE(manager->sfxAudioSorucePool, nullptr);
  EXPECT_EQ(manager->sfxAudioSorucePool->countAll(), 0);
}

TEST_F(SoundManagerTest, ADuplicateManagerNeitherRestartsTheMusicNorBuildsAPool) {
  start();
  steps(30);
  // About half a second has played by now, so a restart by the second manager would put the
  // position back near 0.
  const float at = musicA->playbackTime();
  SoundManager& copy = world.createObject("Second").addComponent<SoundManager>();
  copy.musicAudioSourceA = musicA;
  steps(1);
  EXPECT_GT(musicA->playbackTime(), at);
  EXPECT_EQ(world.find("Second"), nullptr);
  EXPECT_EQ(SoundManager::TryGetInstance(), manager);
}

TEST_F(SoundManagerTest, AMixerWithoutTheTwoGroupsIsReportedAndSoundsStillPlay) {
  // The manager looks the groups up by name in the first frame, so the renaming has to come before
  // start().
  explosion->object().setName("Boom");
  common->object().setName("Plain");
  LogCapture log;
  start();
  EXPECT_TRUE(
      log.contains(LogLevel::Warning,
                   "SoundManager: the audio mixer has no group matching \"Explosion\"; explosive sounds bypass it."));
  EXPECT_TRUE(log.contains(
      LogLevel::Warning, "SoundManager: the audio mixer has no group matching \"Common\"; ordinary sounds bypass it."));
  AudioSource* s = manager->PlaySFX(clips.clip("tap", 0.5f));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->playing());
  EXPECT_EQ(s->output, nullptr);
}

TEST_F(SoundManagerTest, VolumeSettersConvertLinearVolumesToDecibels) {
  start();
  struct Case {
    float volume;
    float decibels;
  };
  // A volume v becomes 20 * log10(v) decibels, so 0.5 gives -6.0206. Zero and negative values have
  // no usable logarithm and end at the floor of -80, which 0.0001 reaches exactly; 2.0 is held to
  // 1 and gives 0.
  for (const Case& c : {Case{1.0f, 0.0f}, Case{0.5f, -6.0206f}, Case{0.2f, -13.9794f}, Case{0.0f, -80.0f},
                        Case{-3.0f, -80.0f}, Case{0.0001f, -80.0f}, Case{2.0f, 0.0f}}) {
    SCOPED_TRACE(c.volume);
    manager->SetMusicVolume(c.volume);
    EXPECT_NEAR(param("MusicVolume"), c.decibels, 1e-3f);
    EXPECT_NEAR(music->volume, c.decibels, 1e-3f);
  }
  manager->SetMasterVolume(0.5f);
  manager->SetSFXVolume(0.5f);
  manager->SetExplosionSFXVolume(0.5f);
  manager->SetCommonSFXVolume(0.5f);
  for (const char* p : {"MasterVolume", "SFXVolume", "ExplosionSFXVolume", "CommonSFXVolume"})
    EXPECT_NEAR(param(p), -6.0206f, 1e-3f) << p;
  // The mix follows: a common sound now plays at a quarter of master x sfx x common = 0.125.
  AudioSource* s = manager->PlaySFX(clips.clip("tap", 0.5f));
  steps(1);
  EXPECT_NEAR(s->lastGain(), 0.125f, 1e-3f);
}

TEST_F(SoundManagerTest, ToggleSFXMutesThenRestoresAndToggleMusicFlipsEachSourceOnItsOwn) {
  start();
  manager->ToggleSFX();
  EXPECT_FLOAT_EQ(param("SFXVolume"), -80.0f);
  EXPECT_TRUE(manager->sfxMute);
  manager->ToggleSFX();
  EXPECT_FLOAT_EQ(param("SFXVolume"), 0.0f);
  EXPECT_FALSE(manager->sfxMute);

  // The two sources start out different: a shared mute flag would leave them equal, whereas
  // flipping each one gives A on and B off.
  musicA->mute = true;
  manager->ToggleMusic();
  EXPECT_FALSE(musicA->mute);
  EXPECT_TRUE(musicB->mute);
}

TEST_F(SoundManagerTest, MusicPlaysPausesResumesAndStopsOnTheActiveSource) {
  start();
  auto song = clips.clip("song", 5.0f);
  manager->PlayMusic(song, 2.0f, false);
  EXPECT_EQ(musicA->clip, song);
  EXPECT_FLOAT_EQ(musicA->volume, 1.0f);  // above 1 is applied as 1
  EXPECT_FALSE(musicA->loop);
  steps(30);
  manager->PauseMusic();
  const float at = musicA->playbackTime();
  steps(30);
  EXPECT_FLOAT_EQ(musicA->playbackTime(), at);
  manager->ResumeMusic();
  steps(30);
  // Of the 90 frames since PlayMusic, 60 were played and 30 paused, so the position is 1 s, give
  // or take a frame.
  EXPECT_NEAR(musicA->playbackTime(), 1.0f, 0.02f);
  manager->StopMusic();
  EXPECT_FALSE(musicA->playing());

  const std::vector<std::shared_ptr<AudioClip>> none;
  manager->PlayRandomMusic(none, 1.0f, true);  // nothing to choose from: nothing happens
  EXPECT_FALSE(musicA->playing());
  manager->PlayRandomMusic({song}, 0.5f, true);
  EXPECT_TRUE(musicA->playing());
  EXPECT_EQ(musicA->clip, song);
}

TEST_F(SoundManagerTest, CrossfadeEndsWithTheNewSourceAtTheOldVolumeAndTheOldOneStopped) {
  start();
  musicA->setVolume(0.8f);
  auto next = clips.clip("next", 10.0f);
  manager->CrossfadeMusic(next, 1.0f);
  EXPECT_TRUE(manager->isMusicFading);
  EXPECT_TRUE(musicB->playing());
  // A second fade while one runs is ignored.
  manager->CrossfadeMusic(clips.clip("other", 1.0f), 0.1f);
  manager->CrossNotFadeMusic(clips.clip("other", 1.0f), 0.5f, 0.1f);
  // Had the later fades been accepted, their 0.1 s would be over within these 30 frames and the
  // volumes would not be halfway.
  steps(30);
  // The expected values count 31 of the fade's 60 frames. The old source falls from 0.8 towards
  // 0.0001, about 0.387 by now, and the new one rises from 0 towards 0.8, about 0.413.
  EXPECT_NEAR(musicA->volume, 0.8f + (0.0001f - 0.8f) * (31.0f / 60.0f), 0.02f);
  EXPECT_NEAR(musicB->volume, 0.8f * 31.0f / 60.0f, 0.02f);
  steps(40);
  EXPECT_FALSE(manager->isMusicFading);
  EXPECT_EQ(manager->activeMusicAudioSource, musicB);
  EXPECT_EQ(musicB->clip, next);
  EXPECT_NEAR(musicB->volume, 0.8f, 1e-4f);
  EXPECT_FALSE(musicA->playing());

  // A zero-length cross-fade swaps at once and leaves the new source silent.
  manager->CrossfadeMusic(clips.clip("third", 3.0f), 0.0f);
  EXPECT_EQ(manager->activeMusicAudioSource, musicA);
  EXPECT_FLOAT_EQ(musicA->volume, 0.0f);
  EXPECT_FALSE(musicB->playing());
  EXPECT_FALSE(manager->isMusicFading);
}

TEST_F(SoundManagerTest, CrossNotFadeDipsToTheFloorSwitchesTheClipAndComesBackUp) {
  start();
  musicA->setVolume(1.0f);
  auto next = clips.clip("next", 10.0f);
  manager->CrossNotFadeMusic(next, 0.5f, 0.5f);
  float lowestBeforeSwitch = 1.0f;
  float firstAfterSwitch = -1.0f;
  // The switch is found by comparing the clip before and after each step. Frames with the old clip
  // on both sides give the lowest volume before it, and the frame that changes the clip gives the
  // first volume after it. If the fade never finishes, the limit of 80 frames ends the loop and
  // the check on isMusicFading fails.
  for (int i = 0; i < 80 && manager->isMusicFading; ++i) {
    const bool switched = musicA->clip == next;
    steps(1);
    if (!switched && musicA->clip != next) lowestBeforeSwitch = std::min(lowestBeforeSwitch, musicA->volume);
    if (!switched && musicA->clip == next) firstAfterSwitch = musicA->volume;
  }
  EXPECT_FALSE(manager->isMusicFading);
  EXPECT_NEAR(lowestBeforeSwitch, 0.5f, 0.02f);
  EXPECT_NEAR(firstAfterSwitch, 0.0001f, 1e-5f);
  EXPECT_NEAR(musicA->volume, 1.0f, 0.05f);
  EXPECT_TRUE(musicA->playing());
  // Unlike a cross-fade, this one stays on a single source.
  EXPECT_EQ(manager->activeMusicAudioSource, musicA);
}

TEST_F(SoundManagerTest, PlaySFXConfiguresTheSourceAsAskedAndAttachesItToTheParent) {
  start();
  SceneObject& door = world.createObject("Door");
  door.transform().setPosition({10, 0, 0});
  auto creak = clips.clip("creak", 2.0f);
  // After the clip come parent, volume, random pitch, pitch, spatial, two distances of which the
  // second is the maximum, and explosive.
  AudioSource* s = manager->PlaySFX(creak, &door, 0.5f, false, 1.3f, true, 0.0f, 20.0f, false);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->object().activeInScene());
  EXPECT_EQ(s->object().parent(), &door);
  EXPECT_EQ(s->transform().localPosition(), Vec3(0.0f));
  EXPECT_EQ(s->clip, creak);
  EXPECT_FLOAT_EQ(s->volume, 0.5f);
  EXPECT_FLOAT_EQ(s->pitch, 1.3f);
  EXPECT_FLOAT_EQ(s->spatialBlend, 1.0f);
  EXPECT_EQ(s->rolloff, AudioRolloff::Linear);
  EXPECT_FLOAT_EQ(s->maxDistance, 20.0f);
  EXPECT_EQ(s->output, common);
  EXPECT_TRUE(s->playing());
  EXPECT_EQ(manager->currentSFXCount, 1);
  ASSERT_EQ(manager->activeSFXSources.size(), 1u);

  // It follows the door and fades linearly to silence at 20 m.
  steps(1);
  // The camera has not been moved from the origin, so linear rolloff leaves 1 - 10/20 = 0.5 at 10
  // m and 1 - 15/20 = 0.25 at 15 m, each multiplied by the source's volume of 0.5. At 25 m the
  // sound is past its maximum distance.
  EXPECT_NEAR(s->lastGain(), 0.5f * 0.5f, 1e-3f);
  door.transform().setPosition({15, 0, 0});
  steps(1);
  EXPECT_NEAR(s->lastGain(), 0.5f * 0.25f, 1e-3f);
  door.transform().setPosition({0, 0, 25});
  steps(1);
  EXPECT_FLOAT_EQ(s->lastGain(), 0.0f);

  // A plain sound: 2D, logarithmic, the same everywhere.
  AudioSource* plain = manager->PlaySFX(creak);
  EXPECT_EQ(plain->object().parent(), nullptr);
  EXPECT_FLOAT_EQ(plain->spatialBlend, 0.0f);
  EXPECT_EQ(plain->rolloff, AudioRolloff::Logarithmic);

  AudioSource* boom = manager->PlaySFX(creak, nullptr, 1, false, 1, false, 0, 20, true);
  EXPECT_EQ(boom->output, explosion);
}

TEST_F(SoundManagerTest, RandomPitchIgnoresThePitchArgumentAndStaysInRange) {
  start();
  auto tap = clips.clip("tap", 0.1f);
  float lowest = 10.0f, highest = 0.0f;
  for (int i = 0; i < 60; ++i) {
    // Random pitch is asked for together with a pitch of 5, so any use of the argument would break
    // the upper bound.
    AudioSource* s = manager->PlaySFX(tap, nullptr, 1.0f, true, 5.0f);
    ASSERT_NE(s, nullptr);
    EXPECT_GE(s->pitch, 0.9f);
    EXPECT_LE(s->pitch, 1.2f);
    lowest = std::min(lowest, s->pitch);
    highest = std::max(highest, s->pitch);
    manager->ReleaseAudio(s);
  }
  // Spread over the whole range, not stuck at one end of it.
  EXPECT_LT(lowest, 0.95f);
  // With even draws, each end piece of 0.05 is a sixth of the range, and 60 draws miss a given one
  // about twice in 100,000 runs.
  EXPECT_GT(highest, 1.15f);
}

TEST_F(SoundManagerTest, TheThirteenthSoundIsDroppedUntilOneFinishes) {
  start();
  auto longClip = clips.clip("long", 3.0f);
  auto shortClip = clips.clip("short", 0.25f);
  // Eleven sounds of 180 frames and a short one fill the limit of 12; just the short one can end
  // within the 16 frames stepped below.
  for (int i = 0; i < 11; ++i) ASSERT_NE(manager->PlaySFX(longClip), nullptr);
  ASSERT_NE(manager->PlaySFX(shortClip), nullptr);
  LogCapture log;
  EXPECT_EQ(manager->PlaySFX(longClip), nullptr);
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(manager->currentSFXCount, 12);
  steps(16);  // the short clip ends in the 15th frame's audio stage and is released in the 16th
  EXPECT_EQ(manager->currentSFXCount, 11);
  EXPECT_NE(manager->PlaySFX(longClip), nullptr);
}

TEST_F(SoundManagerTest, ASourceIsReleasedWhenStoppedEarlyOrAtClipLengthPlusOneSecond) {
  start();
  auto clip = clips.clip("one", 1.0f);
  // Stopped by other code: back in the pool in the next frame, at its old parent.
  SceneObject& node = world.createObject("Node");
  AudioSource* stopped = manager->PlaySFX(clip, &node);
  // The stop goes to the source directly, past the manager, which acts on it in the next step. The
  // source can still be read after its release because the pool keeps it, switched off and without
  // a clip.
  stopped->stop();
  steps(1);
  EXPECT_EQ(manager->currentSFXCount, 0);
  EXPECT_FALSE(stopped->object().activeSelf());
  EXPECT_EQ(stopped->object().parent(), nullptr);
  EXPECT_EQ(stopped->clip, nullptr);
  EXPECT_TRUE(manager->activeSFXSources.empty());

  // Played at a quarter speed it would last 4 s; it is cut at 1 s + 1 s.
  AudioSource* slow = manager->PlaySFX(clip, nullptr, 1.0f, false, 0.25f);
  const double started = world.time().time;
  int frames = 0;
  while (manager->currentSFXCount > 0 && frames < 500) {
    steps(1);
    ++frames;
  }
  EXPECT_FALSE(slow->object().activeSelf());
  EXPECT_FALSE(slow->playing());
  // At pitch 0.25 the clip needs 1 / 0.25 = 4 s, but the deadline is worked out from the clip
  // length without the pitch, so the release comes after about 120 frames.
  EXPECT_NEAR(world.time().time - started, 2.0, kFrame * 1.5);

  // At normal speed it is released in the frame after the clip ends.
  manager->PlaySFX(clip);
  steps(60);
  EXPECT_EQ(manager->currentSFXCount, 1);
  steps(1);
  EXPECT_EQ(manager->currentSFXCount, 0);
}

TEST_F(SoundManagerTest, ReleasedSourcesAreReusedLastInFirstOutAndTheIdleListIsCapped) {
  // This caps the idle sources, not those playing: three play at once below. It is set before
  // start(), which builds the pool.
  manager->maxSize = 2;
  start();
  auto clip = clips.clip("tap", 1.0f);
  AudioSource* a = manager->PlaySFX(clip);
  AudioSource* b = manager->PlaySFX(clip);
  AudioSource* c = manager->PlaySFX(clip);
  // The raw pointer c is no use once its source is destroyed; the Ref can still tell that it is
  // gone.
  Ref<AudioSource> cRef(c);
  manager->ReleaseAudio(a);
  manager->ReleaseAudio(b);
  manager->ReleaseAudio(c);  // two are idle already: this one is destroyed
  EXPECT_EQ(idle(), 2u);
  steps(1);
  EXPECT_FALSE(cRef.alive());
  EXPECT_EQ(manager->PlaySFX(clip), b);
  EXPECT_EQ(manager->PlaySFX(clip), a);
  EXPECT_EQ(manager->sfxAudioSorucePool->countAll(), 2);
}

TEST_F(SoundManagerTest, AnEarlyReleaseEndsTheReleaseSequenceSoTheSourceGoesBackOnce) {
  start();
  auto clip = clips.clip("tap", 0.5f);
  SceneObject& node = world.createObject("Node");
  AudioSource* s = manager->PlaySFX(clip, &node);
  ASSERT_EQ(s->object().parent(), &node);
  manager->ReleaseAudio(s);
  EXPECT_EQ(s->object().parent(), nullptr);  // back at the scene root
  manager->ReleaseAudio(s);                  // a second release of the same source does nothing
  EXPECT_EQ(manager->currentSFXCount, 0);
  EXPECT_EQ(idle(), 1u);
  // The deadline is at 0.5 + 1 = 1.5 s, or 90 frames. A release sequence still running would act
  // within these 120 and push the count below 0 or the idle number to 2.
  steps(120);  // well past the clip's end and its deadline
  EXPECT_EQ(manager->currentSFXCount, 0);
  EXPECT_EQ(idle(), 1u);

  // A sound without a clip goes straight back and is not left tracked, so a
  // cancel does not release it again.
  AudioSource* silent = manager->PlaySFX(nullptr);
  EXPECT_EQ(manager->currentSFXCount, 0);
  EXPECT_TRUE(manager->activeSFXSources.empty());
  EXPECT_FALSE(silent->object().activeSelf());
  // The three flags stand for music, sounds and volumes. The idle number stays 1 because the
  // silent sound took the idle source and gave it back.
  manager->CancelAllAudio(false, true, false);
  EXPECT_EQ(idle(), 1u);

  // Sounds cancelled mid-play are released by the cancel alone.
  AudioSource* x = manager->PlaySFX(clip);
  AudioSource* y = manager->PlaySFX(clip);
  EXPECT_NE(x, y);
  manager->CancelAllAudio(false, true, false);
  EXPECT_EQ(manager->currentSFXCount, 0);
  EXPECT_EQ(idle(), 2u);
  // A cancel puts the source under the manager's object, while ReleaseAudio left it at the scene
  // root.
  EXPECT_EQ(x->object().parent(), &manager->object());
  steps(120);
  EXPECT_EQ(manager->currentSFXCount, 0);
  EXPECT_EQ(idle(), 2u);

  // Every source handed out afterwards is a different one.
  std::set<AudioSource*> out;
  // A source put back twice would be idle twice and go to two callers, leaving fewer than five in
  // the set. Two of these five come from the idle list and three are new.
  for (int i = 0; i < 5; ++i) out.insert(manager->PlaySFX(clip));
  EXPECT_EQ(out.size(), 5u);
  EXPECT_EQ(manager->currentSFXCount, 5);
}

TEST_F(SoundManagerTest, ASourceDestroyedWithItsParentIsCountedOffOnce) {
  start();
  SceneObject& door = world.createObject("Door");
  manager->PlaySFX(clips.clip("creak", 2.0f), &door, 1, false, 1, true);
  world.destroy(door);
  // The source goes down with the door and cannot return to the pool, so the count has to fall
  // while the idle number stays 0.
  steps(2);
  EXPECT_EQ(manager->currentSFXCount, 0);
  EXPECT_TRUE(manager->activeSFXSources.empty());
  EXPECT_EQ(idle(), 0u);
  EXPECT_NE(manager->PlaySFX(clips.clip("tap", 0.2f)), nullptr);
}

TEST_F(SoundManagerTest, AnExplosiveSoundDucksCommonSoundsAndMusicForHalfItsLength) {
  start();
  auto boom = clips.clip("boom", 2.0f);
  manager->PlaySFX(boom, nullptr, 1, false, 1, false, 0, 20, true);
  const double t0 = world.time().time;
  // The duck is in force as soon as PlaySFX returns, before any step: a linear volume of 0.2 is
  // -13.9794 dB.
  EXPECT_NEAR(param("CommonSFXVolume"), -13.9794f, 1e-3f);
  EXPECT_NEAR(param("MusicVolume"), -13.9794f, 1e-3f);
  std::vector<std::pair<double, float>> trace;  // (time since the sound, common group's linear volume)
  for (int i = 0; i < 90; ++i) {
    steps(1);
    trace.emplace_back(world.time().time - t0, audio::decibelsToLinear(param("CommonSFXVolume")));
    EXPECT_FLOAT_EQ(param("ExplosionSFXVolume"), 0.0f);
  }
  // Times close to 1 s and 1.2 s are left out, because a frame there may fall on either side of
  // the change. On the way up, t = 1.1 gives 0.2 + 0.8 * 0.5 = 0.6; one frame moves the volume by
  // about 0.067, which the tolerance of 0.08 covers.
  for (const auto& [t, v] : trace) {
    if (t < 0.99) {
      EXPECT_NEAR(v, 0.2f, 1e-3f) << t;
    } else if (t > 1.001 && t < 1.199) {
      // Linear in amplitude from 0.2 at 1 s to 1 at 1.2 s.
      EXPECT_NEAR(v, 0.2f + 0.8f * static_cast<float>((t - 1.0) / 0.2), 0.08f) << t;
    } else if (t > 1.24) {
      EXPECT_NEAR(v, 1.0f, 1e-4f) << t;
    }
  }
  EXPECT_FLOAT_EQ(param("MusicVolume"), 0.0f);
}

TEST_F(SoundManagerTest, CancelAllAudioDuringADuckLeavesTheDuckUnlessVolumesAreReset) {
  start();
  auto boom = clips.clip("boom", 2.0f);
  manager->PlaySFX(boom, nullptr, 1, false, 1, false, 0, 20, true);
  manager->PlaySFX(boom);
  steps(10);
  manager->CancelAllAudio(true, true, false);
  EXPECT_FALSE(musicA->playing());
  EXPECT_EQ(manager->currentSFXCount, 0);
  EXPECT_TRUE(manager->activeSFXSources.empty());
  // These 2 s are longer than the 1.2 s the duck and its return would have taken, so the levels
  // stay low because the cancel ended the return as well.
  steps(120);
  EXPECT_NEAR(param("CommonSFXVolume"), -13.9794f, 1e-3f);
  EXPECT_NEAR(param("MusicVolume"), -13.9794f, 1e-3f);

  // A new duck is under way and all five volumes are then halved, so the reset has something to
  // undo in each group. It goes to 0 dB, not to the levels set before.
  manager->PlaySFX(boom, nullptr, 1, false, 1, false, 0, 20, true);
  manager->SetMasterVolume(0.5f);
  manager->SetMusicVolume(0.5f);
  manager->SetSFXVolume(0.5f);
  manager->SetExplosionSFXVolume(0.5f);
  manager->SetCommonSFXVolume(0.5f);
  manager->CancelAllAudio(false, false, true);
  for (const char* p : {"MasterVolume", "MusicVolume", "SFXVolume", "ExplosionSFXVolume", "CommonSFXVolume"})
    EXPECT_FLOAT_EQ(param(p), 0.0f) << p;
  EXPECT_EQ(manager->currentSFXCount, 1);  // the sound itself plays on

  // Stopping the music ends a fade under way: a new one may start at once.
  manager->CrossfadeMusic(clips.clip("next", 5.0f), 1.0f);
  steps(5);
  ASSERT_TRUE(manager->isMusicFading);
  // The fade has 55 of its 60 frames to go, so it is the cancel that clears the flag.
  manager->CancelAllAudio(true, false, false);
  EXPECT_FALSE(manager->isMusicFading);
}

TEST_F(SoundManagerTest, PlayRandomSFXPicksFromTheListAndPlaysNothingForAnEmptyOne) {
  start();
  manager->PlayRandomSFX({});
  EXPECT_EQ(manager->currentSFXCount, 0);
  auto a = clips.clip("a", 0.5f), b = clips.clip("b", 0.5f);
  std::set<AudioClip*> heard;
  // With an even choice, 30 plays miss one of the two clips about twice in a billion runs. Each
  // source is released before the next play, so front() is the one just started.
  for (int i = 0; i < 30; ++i) {
    manager->PlayRandomSFX({a, b}, nullptr, 1.0f, true, 1.0f, false, 0.0f, 500.0f);
    ASSERT_EQ(manager->activeSFXSources.size(), 1u);
    AudioSource* s = manager->activeSFXSources.front().get();
    heard.insert(s->clip.get());
    EXPECT_EQ(s->output, common);
    EXPECT_FLOAT_EQ(s->maxDistance, 500.0f);
    manager->ReleaseAudio(s);
  }
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(SoundManagerTest, APlayBeforeTheFirstFrameFindsAPool) {
  // With no start() yet, the play itself must find or make a pool, and the first frame must not
  // reset the count afterwards.
  AudioSource* s = manager->PlaySFX(clips.clip("early", 0.5f));
  ASSERT_NE(s, nullptr);
  start();
  EXPECT_EQ(manager->currentSFXCount, 1);
}

}  // namespace
