// The enemy's costs in the testbed while it chases the player down the hall:
// its sight test (the overlap, the cone and the ray) and a whole
// headless frame of the level with it (game logic, physics, navigation,
// animation, audio sync). Measured as CPU time per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/physics/CharacterController.h"
#include "game/enemy/Agent.h"

using namespace hush;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The testbed with the enemy awake in the hall and the player in its view,
// far enough off that the chase lasts.
struct Chase {
  World world;
  Agent* enemy = nullptr;
  SceneObject* player = nullptr;

  Chase() {
    EngineConfig config;
    config.mode = RunMode::Headless;
    installSystems(world, config);
    LevelLoadResult r = LevelLoader::load(world, std::string(HUSH_SOURCE_DIR) + "/levels/testbed");
    if (!r.ok) return;
    enemy = world.findComponent<Agent>(true);
    player = world.find("/Testbed/Player");
    world.step(kFrame);
    reset();
  }
  // The enemy at the hall's west end, the player 6 m east of it.
  void reset() {
    enemy->object().setActive(true);
    enemy->transform().setPosition({-9.0f, 0.0f, 11.5f});
    auto* cc = player->getComponent<CharacterController>();
    cc->setEnabled(false);
    player->transform().setPosition({-3.0f, 0.98f, 11.5f});
    cc->setEnabled(true);
    enemy->transform().setEulerAngles({0, 90, 0});
    for (int i = 0; i < 5; ++i) world.step(kFrame);
  }
  // Keeps the chase going: a caught or close player is put back.
  void keepChasing() {
    if (!enemy->object().activeSelf() || enemy->stateName() != "chasing") reset();
  }
};

void EnemySightWhileChasing(benchmark::State& state) {
  Chase c;
  if (!c.enemy) {
    state.SkipWithError("testbed did not load");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    c.world.step(kFrame);
    c.keepChasing();
    state.ResumeTiming();
    c.enemy->DetectPlayer();
    benchmark::DoNotOptimize(c.enemy->chasingPlayer);
  }
}
BENCHMARK(EnemySightWhileChasing)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void TestbedFrameWithTheEnemyChasing(benchmark::State& state) {
  Chase c;
  if (!c.enemy) {
    state.SkipWithError("testbed did not load");
    return;
  }
  for (auto _ : state) {
    c.world.step(kFrame);
    state.PauseTiming();
    c.keepChasing();
    state.ResumeTiming();
  }
}
BENCHMARK(TestbedFrameWithTheEnemyChasing)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
