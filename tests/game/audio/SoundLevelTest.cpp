/*
 * Loads a complete audio level from JSON and checks that the mixer, the music sources and the
 * pooled effects work from its data alone. The fixture writes a sound file and the level text into
 * a temporary directory, and the loader reads them into a world that already has the audio server.
 * One test then steps the world and goes through the sound manager, reading gains after each step.
 * The other spoils one value at a time and expects an error that names it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/AudioServer.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "game/audio/SoundManager.h"

using namespace hush;
using AudioSystem::SoundManager;
namespace fs = std::filesystem;

namespace {

// The audio set-up a designer writes: a mixer with its group tree and
// exposed parameters, two music sources, the pooled template and the service.
constexpr const char* kLevel = R"({
  "objects": [
    { "name": "Camera", "components": [ { "type": "AudioListener" } ] },
    { "name": "Audio", "children": [
      { "name": "Mixer",
        "components": [ { "type": "AudioMixer", "exposedParameters": [
          { "name": "MasterVolume", "group": "./Master" },
          { "name": "MusicVolume", "group": "./Master/Music" },
          { "name": "SFXVolume", "group": "./Master/SFX" },
          { "name": "ExplosionSFXVolume", "group": "./Master/SFX/Explosion" },
          { "name": "CommonSFXVolume", "group": "./Master/SFX/Common" } ] } ],
        "children": [
          { "name": "Master", "components": [ { "type": "AudioMixerGroup" } ], "children": [
            { "name": "Music", "components": [ { "type": "AudioMixerGroup", "volume": -6 } ] },
            { "name": "SFX", "components": [ { "type": "AudioMixerGroup" } ], "children": [
              { "name": "Explosion", "components": [ { "type": "AudioMixerGroup" } ] },
              { "name": "Common", "components": [ { "type": "AudioMixerGroup" } ] } ] } ] } ] },
      { "name": "Music A", "components": [ { "type": "AudioSource", "clip": "sounds/theme.wav", "loop": true,
          "volume": 0.7, "output": "/Audio/Mixer/Master/Music" } ] },
      { "name": "Music B", "components": [ { "type": "AudioSource", "output": "/Audio/Mixer/Master/Music" } ] },
      { "name": "SFX Template", "active": false, "components": [ { "type": "AudioSource", "rolloff": "Linear",
          "spatialBlend": 1, "minDistance": 2, "maxDistance": 30, "playOnEnable": false, "mute": false, "pitch": 1 } ] },
      { "name": "Ambience", "position": [3, 0, 0], "components": [ { "type": "AudioSource", "clip": "sounds/theme.wav",
          "playOnEnable": true, "loop": true } ] },
      { "name": "Sound Manager", "components": [ { "type": "SoundManager", "audioMixer": "/Audio/Mixer",
          "musicAudioSourceA": "/Audio/Music A", "musicAudioSourceB": "/Audio/Music B",
          "sfxAudioSource": "/Audio/SFX Template", "defaultCapacity": 4, "maxSize": 8,
          "maxSimultaneousSFXPlaying": 3 } ] }
    ] }
  ]
})";

// GoogleTest builds a new fixture for each test, so both start with an empty world and a freshly
// written sound file.
class SoundLevelTest : public ::testing::Test {
 protected:
  // The sound must exist before load() runs, because a level that names a missing clip is refused.
  SoundLevelTest() {
    dir = fs::temp_directory_path() / ("hush_sound_level_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    std::vector<float> s(48000);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.2f * std::sin(static_cast<float>(i) * 0.05f);
    AudioClip("theme", 1, 48000, s).save(dir / "sounds" / "theme.wav");
    world.addSystem<AudioServer>();
  }
  ~SoundLevelTest() override { fs::remove_all(dir); }

  // Overwrites the previous level file, so a test can load several texts in turn. The temporary
  // stream closes at the end of its statement, before the loader opens the file.
  LevelLoadResult load(const std::string& text) {
    std::ofstream(dir / "level.json") << text;
    return LevelLoader::load(world, dir);
  }

  fs::path dir;
  World world;
};

TEST_F(SoundLevelTest, ALevelWiresTheMixerMusicAndPoolAndPlaysFromItsData) {
  LevelLoadResult r = load(kLevel);
  ASSERT_TRUE(r.ok) << r.error;
  world.step(1.0f / 60.0f);

  // No test code creates the manager: it comes from the "Sound Manager" object in the level.
  SoundManager* manager = SoundManager::TryGetInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->maxSimultaneousSFXPlaying, 3);
  AudioSource* a = manager->musicAudioSourceA.get();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->playing());
  // 48000 samples at 48000 Hz make one second, which shows that the clip was read from the
  // generated file.
  EXPECT_NEAR(a->clip->length(), 1.0f, 1e-4f);
  // 0.7 through a -6 dB music group.
  EXPECT_NEAR(a->lastGain(), 0.7f * 0.5012f, 1e-3f);
  // The level text gives the manager only the mixer, not this group. The path is counted from the
  // mixer, so it starts at Master.
  EXPECT_EQ(manager->explosionMixerGroup->path(), "Master/SFX/Explosion");
  EXPECT_TRUE(world.find("/Audio/Ambience")->getComponent<AudioSource>()->playing());

  manager->SetMusicVolume(0.5f);
  world.step(1.0f / 60.0f);
  // 0.7 * 0.5 = 0.35. The new volume takes the place of the group's -6 dB; if the two were
  // stacked, the gain would be near 0.175.
  EXPECT_NEAR(a->lastGain(), 0.35f, 1e-3f);

  // Pool copies carry the template's designer-set fields until PlaySFX sets them.
  AudioSource* s = manager->PlaySFX(a->clip, nullptr, 1, false, 1, true, 0, 20, false);
  ASSERT_NE(s, nullptr);
  // The copy keeps the template's name, which tells it apart from the two music sources.
  EXPECT_EQ(s->object().name(), "SFX Template");
  // The template says 30, and the 20 passed to PlaySFX wins.
  EXPECT_FLOAT_EQ(s->maxDistance, 20.0f);
  EXPECT_NE(manager->PlaySFX(a->clip), nullptr);
  EXPECT_NE(manager->PlaySFX(a->clip), nullptr);
  // No step runs between the calls, so the first three sounds still count as playing. The pool
  // itself could grow to 8, so it is maxSimultaneousSFXPlaying that refuses the fourth, with null.
  EXPECT_EQ(manager->PlaySFX(a->clip), nullptr);  // the level's limit of three
}

TEST_F(SoundLevelTest, ABadAudioFieldIsRefusedWithItsPlace) {
  std::string bad = kLevel;
  // 8 is the length of "Linear" with its quotes. The word must be present in the level text: if
  // find fails, replace throws.
  bad.replace(bad.find("\"Linear\""), 8, "\"Quadratic\"");
  LevelLoadResult r = load(bad);
  EXPECT_FALSE(r.ok);
  // The message has to name both the field and the refused value, so a designer can find the place
  // in the level.
  EXPECT_NE(r.error.find("rolloff"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("Quadratic"), std::string::npos) << r.error;

  std::string missing = kLevel;
  // Only the first match changes, the clip of Music A. Ambience keeps the valid path, so one
  // missing file is enough to refuse the level.
  missing.replace(missing.find("sounds/theme.wav"), 16, "sounds/none.wav");
  r = load(missing);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("none.wav"), std::string::npos) << r.error;
}

}  // namespace
