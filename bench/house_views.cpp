// The 3D view of the house at full 1280x720 on the offscreen GL context,
// under Mesa's software renderer with two threads: the walkthrough is played
// up to each of several moments and that one frame is then drawn again and
// again, so a change to the renderer is compared on the very same pictures
// (no walk, no game logic, no interface in the figure). One benchmark a view,
// in the order the walkthrough reaches them.
#include <benchmark/benchmark.h>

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
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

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

void HouseView(benchmark::State& state, long long frame) {
  World& world = house();
  render::Renderer& renderer = world.system<render::RenderSystem>()->renderer();
  // Walked to the view at a small size, quickly; drawn there at full size.
  renderer.renderScale = 0.25f;
  while (static_cast<long long>(world.time().frame) < frame) world.step(1 / 60.f);
  renderer.renderScale = 1.0f;
  const std::vector<const ui::UiDrawList*> noUi;
  // Shader variants this view needs are built a frame at a time.
  for (int i = 0; i < 12; ++i) renderer.render(world, 1280, 720, noUi);
  glFinish();
  const double cpuStart = processCpuSeconds();
  for (auto _ : state) {
    renderer.render(world, 1280, 720, noUi);
    glFinish();
  }
  const auto n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["cpu_ms"] = (processCpuSeconds() - cpuStart) * 1000.0 / n;
  state.counters["draws"] = renderer.stats().drawCalls;
  state.counters["triangles"] = renderer.stats().triangles;
  if (renderer.stats().triangles == 0) state.SkipWithError("the 3D view drew nothing");
}

}  // namespace

int main(int argc, char** argv) {
  // Both must be in place before the first GL context exists.
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  for (long long f : kViews)
    benchmark::RegisterBenchmark(("HouseView/" + std::to_string(f)).c_str(), HouseView, f)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
