// Cost of one whole frame (world.step) with the tween and sequence load of a
// busy scene: 10,000 running tweens and 1,000 waiting sequences. Goal: under
// 1 ms a frame on one core. The "goal_ratio" counter is time / 1 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

using namespace hush;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Waiter : public Component {
 public:
  bool flag = false;
  Sequence waitSeconds() {
    for (;;) co_await seconds(0.75f);
  }
  Sequence waitFrames() {
    for (;;) co_await nextFrame();
  }
  Sequence waitFlag() {
    for (;;) {
      co_await until([this] { return flag; });
      flag = false;
    }
  }
};

struct Scene {
  World world;
  std::vector<float> values;

  Scene(int tweens, int sequences) : values(static_cast<std::size_t>(tweens), 0.0f) {
    world.addSystem<TweenSystem>(world);
    // One object per ten tweens, like a scene of UI elements and props.
    std::vector<SceneObject*> objects;
    for (int i = 0; i < std::max(1, tweens / 10); ++i) objects.push_back(&world.createObject("T"));
    for (int i = 0; i < tweens; ++i) {
      Transform& t = objects[static_cast<std::size_t>(i / 10) % objects.size()]->transform();
      TweenHandle h;
      switch (i % 5) {
        case 0:
          h = tween::localMoveXTo(t, 3.0f, 1.0f);
          break;
        case 1:
          h = tween::localRotateTo(t, {0, 90, 0}, 1.3f);
          break;
        case 2:
          h = tween::rotateBy(t, math::kUp, 45.0f, 0.9f, Space::World);
          break;
        case 3:
          h = tween::scaleTo(t, 1.5f, 1.1f);
          break;
        default: {
          float* v = &values[static_cast<std::size_t>(i)];
          h = tween::to(
              nullptr, [v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.7f);
        }
      }
      h.setLoops(-1, LoopType::Yoyo);
    }
    SceneObject& holder = world.createObject("Sequences");
    for (int i = 0; i < sequences; ++i) {
      auto& w = holder.addComponent<Waiter>();
      switch (i % 3) {
        case 0:
          w.startSequence(w.waitSeconds());
          break;
        case 1:
          w.startSequence(w.waitFrames());
          break;
        default:
          w.startSequence(w.waitFlag());
          break;
      }
    }
    for (int i = 0; i < 3; ++i) world.step(kFrame);  // every tween has begun
  }
};

using Clock = std::chrono::steady_clock;

// Wall time per frame over the 1 ms goal.
void report(benchmark::State& state, Clock::time_point start) {
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  state.counters["goal_ratio"] = state.iterations() ? ms / static_cast<double>(state.iterations()) : 0.0;
}

void BM_FrameWithTweensAndSequences(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto start = Clock::now();
  for (auto _ : state) scene.world.step(kFrame);
  report(state, start);
}
BENCHMARK(BM_FrameWithTweensAndSequences)
    ->Args({10000, 1000})
    ->Args({10000, 0})
    ->Args({0, 1000})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

// Requests and ends as the look controller does: two new 0.2 s tweens a
// frame on a scene already running 10,000.
void BM_FrameWithLookTweensStartedEveryFrame(benchmark::State& state) {
  Scene scene(10000, 1000);
  Transform& player = scene.world.createObject("Player").transform();
  Transform& camera = scene.world.createObject("Camera").transform();
  float pitch = 0.0f;
  const auto start = Clock::now();
  for (auto _ : state) {
    tween::rotateBy(player, math::kUp, 0.3f, 0.2f, Space::World);
    pitch = pitch > 60.0f ? 0.0f : pitch + 0.1f;
    tween::localRotateTo(camera, {pitch, 0, 0}, 0.2f);
    scene.world.step(kFrame);
  }
  report(state, start);
}
BENCHMARK(BM_FrameWithLookTweensStartedEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
