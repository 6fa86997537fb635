// The 3D view of the house at full 1280x720 on the offscreen GL context,
// under Mesa's software renderer with two threads: the walkthrough is played
// up to each of several moments and that one frame is then drawn again and
// again, so a change to the renderer is compared on the very same pictures
// (no walk, no game logic, no interface in the figure). One benchmark a view,
// in the order the walkthrough reaches them.
//
// Each view is drawn in alternating rounds with the renderers hidden behind
// walls left out and with everything drawn (the machine is shared: A and B
// side by side, never one run against another); the benchmark's time is the
// first, `all_ms` the second, `ratio` the one over the other. After each
// pair the view is drawn once more as a player standing still sees it, with
// the shadow map of the frame before kept (`still_ms`, `still_ratio` against
// the first). A second benchmark a view weighs the processor's side of it:
// gathering the view with the occlusion grid against without.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "engine/core/EngineConfig.h"
#include "engine/core/ProcessTime.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuCache.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneView.h"

using namespace hush;

namespace {

// Frames of the walkthrough: the hall under the flashlight, the living room's
// shelf, the chest, the child's room, the stairs, the study, the garage, the lab.
constexpr long long kViews[] = {700, 900, 1100, 1300, 2000, 2400, 3200, 4000};

World& house() {
  static std::unique_ptr<World> world = [] {
    auto w = std::make_unique<World>();
    w->setScreen({1280, 720, 96});
    EngineConfig config;
    config.mode = RunMode::Benchmark;
    config.renderScale = 1.0f;
    config.inputScriptPath = HUSH_SOURCE_DIR "/levels/house/walkthrough.input";
    installSystems(*w, config);
    if (const auto result = LevelLoader::load(*w, HUSH_SOURCE_DIR "/levels/house"); !result) {
      std::fprintf(stderr, "%s\n", result.error.c_str());
      std::exit(1);
    }
    return w;
  }();
  return *world;
}

// Walked to the view at a small size, quickly.
render::Renderer& walkTo(World& world, long long frame) {
  render::Renderer& renderer = world.system<render::RenderSystem>()->renderer();
  renderer.renderScale = 0.25f;
  while (static_cast<long long>(world.time().frame) < frame) world.step(1 / 60.f);
  renderer.renderScale = 1.0f;
  return renderer;
}

// Seconds of a frame drawn at full size and finished, with processor time.
struct FrameTimer {
  double wall = 0.0, cpu = 0.0;
  void draw(World& world, render::Renderer& renderer) {
    static const std::vector<const ui::UiDrawList*> noUi;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    renderer.render(world, 1280, 720, noUi);
    glFinish();
    cpu += processCpuSeconds() - cpuStart;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

void HouseView(benchmark::State& state, long long frame) {
  World& world = house();
  render::Renderer& renderer = walkTo(world, frame);
  // The same frame drawn again and again would keep its shadow map after the
  // first: each is drawn whole, as while the player moves.
  renderer.keepStillShadowMap = false;
  const std::vector<const ui::UiDrawList*> noUi;
  // Shader variants this view needs are built a frame at a time (both ways).
  for (int i = 0; i < 12; ++i) {
    renderer.occlusionCulling = i % 2 == 0;
    renderer.render(world, 1280, 720, noUi);
  }
  glFinish();
  FrameTimer culled, all, still;
  render::RenderStats culledStats, allStats;
  bool stillKept = true;
  for (auto _ : state) {
    // Which goes first alternates, so neither always follows the other.
    const bool culledFirst = state.iterations() % 2 == 0;
    for (int k = 0; k < 2; ++k) {
      const bool culling = (k == 0) == culledFirst;
      renderer.occlusionCulling = culling;
      const double before = culled.wall;
      (culling ? culled : all).draw(world, renderer);
      if (culling) state.SetIterationTime(culled.wall - before);
      (culling ? culledStats : allStats) = renderer.stats();
    }
    renderer.occlusionCulling = true;
    renderer.keepStillShadowMap = true;
    still.draw(world, renderer);
    stillKept = stillKept && renderer.stats().shadowMapKept == renderer.stats().shadowMap;
    renderer.keepStillShadowMap = false;
  }
  renderer.occlusionCulling = true;
  const auto n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["cpu_ms"] = culled.cpu * 1000.0 / n;
  state.counters["all_ms"] = all.wall * 1000.0 / n;
  state.counters["all_cpu_ms"] = all.cpu * 1000.0 / n;
  state.counters["ratio"] = all.wall > 0.0 ? culled.wall / all.wall : 0.0;
  state.counters["still_ms"] = still.wall * 1000.0 / n;
  state.counters["still_ratio"] = culled.wall > 0.0 ? still.wall / culled.wall : 0.0;
  state.counters["draws"] = culledStats.drawCalls;
  state.counters["all_draws"] = allStats.drawCalls;
  state.counters["culled"] = culledStats.occluded;
  state.counters["triangles"] = culledStats.triangles;
  if (culledStats.triangles == 0) state.SkipWithError("the 3D view drew nothing");
  if (!stillKept) state.SkipWithError("the still view drew its shadow map again");
}

// The processor's side: the view gathered (frustum, lights, sort) with the
// occlusion grid built and every visible renderer tested against it, and
// without; `grid_us` is the difference, what the main thread pays for it.
void HouseGather(benchmark::State& state, long long frame) {
  World& world = house();
  render::RenderSystem& system = *world.system<render::RenderSystem>();
  walkTo(world, frame);
  const Camera* camera = Camera::viewCamera(world);
  if (!camera) {
    state.SkipWithError("no camera");
    return;
  }
  render::GpuCache cache;
  render::SceneView view;
  double with = 0.0, without = 0.0;
  for (auto _ : state) {
    for (const bool culling : {true, false}) {
      view.occlusionCulling = culling;
      const auto start = std::chrono::steady_clock::now();
      render::buildSceneView(view, system.lists(), *camera, cache, 1280, 720);
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      (culling ? with : without) += s;
      if (culling) state.SetIterationTime(s);
    }
  }
  const auto n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["without_us"] = without * 1e6 / n;
  state.counters["grid_us"] = (with - without) * 1e6 / n;
  view.occlusionCulling = true;
  render::buildSceneView(view, system.lists(), *camera, cache, 1280, 720);
  state.counters["kept"] = static_cast<double>(view.visible.size());
  state.counters["culled"] = view.occluded;
}

}  // namespace

int main(int argc, char** argv) {
  // Both must be in place before the first GL context exists.
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  for (long long f : kViews) {
    benchmark::RegisterBenchmark(("HouseView/" + std::to_string(f)).c_str(), HouseView, f)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(1.0);
    benchmark::RegisterBenchmark(("HouseGather/" + std::to_string(f)).c_str(), HouseGather, f)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->MinTime(0.2);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
