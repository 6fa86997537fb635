// Frames per second of the testbed in play at 1280x720 on the offscreen GL
// context, under Mesa's software renderer with two threads, with every
// system the program installs. The empty frame (clear and present only) is
// the reference the scene is compared against.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/core/EngineConfig.h"
#include "engine/core/ProcessTime.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

using namespace hush;

namespace {

// Frames until the testbed walk is in play: past the intro video, the menu
// and the start's fade, walking into the showcase room.
constexpr int kInPlay = 420;

std::unique_ptr<World> makeWorld(bool withLevel, float scale = 1.0f, bool dynamic = false) {
  auto world = std::make_unique<World>();
  world->setScreen({1280, 720, 96});
  EngineConfig config;
  config.mode = RunMode::Benchmark;
  config.renderScale = dynamic ? 0.0f : scale;
  if (withLevel) config.inputScriptPath = HUSH_SOURCE_DIR "/bench/testbed_play.input";
  installSystems(*world, config);
  if (withLevel) {
    const auto result = LevelLoader::load(*world, HUSH_SOURCE_DIR "/levels/testbed");
    if (!result) {
      std::fprintf(stderr, "%s\n", result.error.c_str());
      std::exit(1);
    }
    for (int i = 0; i < kInPlay; ++i) world->step(1 / 60.f);
  }
  world->step(1 / 60.f);  // uploads meshes, textures and glyphs
  return world;
}

void runFrames(benchmark::State& state, World& world, bool expectScene = true) {
  // Only finished frames count: none is in flight when the timing starts, and
  // the last is waited for before it stops.
  auto* renderSystem = world.system<render::RenderSystem>();
  if (renderSystem) renderSystem->completeFrame();
  const double cpuStart = processCpuSeconds();
  benchmark::IterationCount frame = 0;
  for (auto _ : state) {
    world.step(1 / 60.f);
    if (++frame == state.max_iterations && renderSystem) renderSystem->completeFrame();
  }
  state.counters["cpu_ms"] = (processCpuSeconds() - cpuStart) * 1000.0 /
                             static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  if (auto* rs = world.system<render::RenderSystem>(); expectScene && rs && rs->renderer().stats().triangles == 0)
    state.SkipWithError("the 3D view drew nothing: the camera is not looking at the level");
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (auto* rs = world.system<render::RenderSystem>()) {
    const auto& s = rs->renderer().stats();
    state.counters["draws"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["scene_height"] = s.sceneHeight;
  }
}

// The 3D view at full size.
void TestbedFrame(benchmark::State& state) {
  auto world = makeWorld(true);
  runFrames(state, *world);
}

// As the game runs it: the 3D view's resolution adapts to hold 60 frames per
// second (the interface stays at 1280x720). Warmed up so the scale settles.
void TestbedFrameDynamicResolution(benchmark::State& state) {
  auto world = makeWorld(true, 1.0f, true);
  runFrames(state, *world);
}

void TestbedFrameHalfScale(benchmark::State& state) {
  auto world = makeWorld(true, 0.5f);
  runFrames(state, *world);
}

void EmptyFrame(benchmark::State& state) {
  auto world = makeWorld(false);
  runFrames(state, *world, false);
}

BENCHMARK(TestbedFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(TestbedFrameDynamicResolution)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(TestbedFrameHalfScale)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // Both must be in place before the first GL context exists.
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
