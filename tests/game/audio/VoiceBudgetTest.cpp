// The sound backend is asked for a fixed number of voices; the levels must
// not play more sounds at once than that, or some of them go unheard.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlDevice.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "game/audio/SoundManager.h"

using namespace hush;

namespace {

class VoiceBudgetTest : public ::testing::TestWithParam<const char*> {};

TEST_P(VoiceBudgetTest, TheLevelsSourcesAndTheFullSoundPoolFitInTheVoicesAskedFor) {
  World world;
  EngineConfig config;
  config.mode = RunMode::Headless;
  installSystems(world, config);
  const LevelLoadResult result =
      LevelLoader::load(world, (std::filesystem::path(HUSH_SOURCE_DIR) / "levels" / GetParam()).string());
  ASSERT_TRUE(result.ok) << result.error;

  // Every source the level holds could play at once; the pool's template
  // never plays itself, its copies do, up to the pool's limit.
  const auto sources = world.findComponents<AudioSource>(true);
  const auto managers = world.findComponents<AudioSystem::SoundManager>(true);
  ASSERT_EQ(managers.size(), 1u);
  const AudioSystem::SoundManager& sound = *managers.front();
  ASSERT_NE(sound.sfxAudioSource.get(), nullptr);
  const int atOnce = static_cast<int>(sources.size()) - 1 + sound.maxSimultaneousSFXPlaying;
  EXPECT_GT(atOnce, sound.maxSimultaneousSFXPlaying);
  // Were every one of them playing, each would still have its voice.
  EXPECT_LE(atOnce, OpenAlDevice::kVoices) << atOnce << " sounds at once: ask the backend for more voices";
}

INSTANTIATE_TEST_SUITE_P(Levels, VoiceBudgetTest, ::testing::Values("house", "testbed"),
                         [](const auto& level) { return std::string(level.param); });

}  // namespace
