// Cost of the audio server's frame (game-time state, gains, backend sync and
// loopback mixing) against the backend mixing the same voices alone, and the
// cost of one pooled sound effect from play to release.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioServer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlDevice.h"
#include "engine/core/World.h"
#include "game/audio/SoundManager.h"

using namespace hush;

namespace {

std::shared_ptr<AudioClip> tone(float seconds) {
  std::vector<float> s(static_cast<std::size_t>(seconds * 48000));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.1f * std::sin(static_cast<float>(i) * 0.06f);
  return std::make_shared<AudioClip>("tone", 1, 48000, std::move(s));
}

// One frame at 60 per second: 800 samples mixed.
void BM_BackendMixOnly(benchmark::State& state) {
  auto device = OpenAlDevice::openLoopback(48000);
  auto clip = tone(10.0f);
  const int n = static_cast<int>(state.range(0));
  device->beginFrame();
  for (int i = 0; i < n; ++i) {
    VoiceParams p;
    p.clip = clip;
    p.loop = true;
    p.spatialize = true;
    p.position = Vec3(static_cast<float>(i % 7) - 3.0f, 0.0f, -static_cast<float>(i % 5) - 1.0f);
    device->sync(static_cast<std::uint64_t>(i + 1), p, 1e9);
  }
  device->endFrame();
  std::vector<float> out(1600);
  for (auto _ : state) {
    device->render(out.data(), 800);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_BackendMixOnly)->Arg(1)->Arg(12)->Arg(32)->Arg(128);

// Sources playing a clip held in memory, or (second argument 1) the same
// clip streamed from a file.
void BM_ServerFrame(benchmark::State& state) {
  World world;
  world.addSystem<AudioServer>();
  world.createObject("Camera").addComponent<AudioListener>();
  auto clip = tone(10.0f);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "hush_bench_stream.wav";
  if (state.range(1)) {
    clip->save(file);
    clip = AudioClip::loadFile(file, true);
  }
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    SceneObject& o = world.createObject("S");
    o.transform().setPosition({static_cast<float>(i % 7) - 3.0f, 0.0f, static_cast<float>(i % 5) + 1.0f});
    AudioSource& s = o.addComponent<AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.spatialBlend = 1.0f;
    s.rolloff = AudioRolloff::Linear;
    s.minDistance = 0.0f;
    s.maxDistance = 20.0f;
    s.play();
  }
  for (auto _ : state) world.step(1.0f / 60.0f);
  state.counters["restarts"] = static_cast<double>(world.system<AudioServer>()->streamRestarts());
  if (state.range(1)) std::filesystem::remove(file);
}
BENCHMARK(BM_ServerFrame)->ArgsProduct({{1, 12, 32, 128}, {0, 1}});

// Twelve sounds of 0.1 s kept going through the pool: each frame some end,
// are released and are played again.
void BM_PooledSoundEffects(benchmark::State& state) {
  World world;
  world.addSystem<AudioServer>();
  world.beginBuild();
  SceneObject& tmpl = world.createObject("SFX Template");
  tmpl.setActive(false);
  AudioSource& templ = tmpl.addComponent<AudioSource>();
  auto& manager = world.createObject("Sound Manager").addComponent<AudioSystem::SoundManager>();
  manager.sfxAudioSource = &templ;
  world.endBuild();
  world.step(1.0f / 60.0f);
  auto clip = tone(0.1f);
  std::int64_t played = 0;
  for (auto _ : state) {
    while (manager.PlaySFX(clip, nullptr, 1.0f, true)) ++played;
    world.step(1.0f / 60.0f);
  }
  state.counters["sounds_per_frame"] =
      benchmark::Counter(static_cast<double>(played), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PooledSoundEffects);

}  // namespace

BENCHMARK_MAIN();
