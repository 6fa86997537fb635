// Cost of showing the intro: one picture decoded by libtheora alone, against
// the same picture decoded and converted to RGBA for the UI image, and a
// frame of the video player at 60 frames a second (a picture every fifth
// frame at the intro's 12 a second).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/World.h"
#include "engine/media/TheoraDecoder.h"
#include "engine/media/VideoClip.h"
#include "engine/media/VideoPlayer.h"

using namespace hush;

namespace {

std::shared_ptr<media::VideoClip> intro() {
  static auto clip =
      media::VideoClip::loadFile(std::filesystem::path(HUSH_SOURCE_DIR) / "levels/testbed/video/intro.ogv");
  return clip;
}

void decodePictures(benchmark::State& state, bool convert) {
  auto clip = intro();
  auto decoder = std::make_unique<media::TheoraDecoder>(clip->bytes());
  Image img;
  for (auto _ : state) {
    if (!decoder->next(convert ? &img : nullptr)) {
      state.PauseTiming();
      decoder = std::make_unique<media::TheoraDecoder>(clip->bytes());
      state.ResumeTiming();
    }
  }
  state.SetLabel(std::to_string(clip->width()) + "x" + std::to_string(clip->height()));
}

void BM_TheoraDecodeOnly(benchmark::State& state) { decodePictures(state, false); }
void BM_DecodeAndConvertToRgba(benchmark::State& state) { decodePictures(state, true); }

void BM_VideoPlayerFrame(benchmark::State& state) {
  World world;
  SceneObject& o = world.createObject("Video");
  o.setActive(false);
  auto& player = o.addComponent<media::VideoPlayer>();
  player.loop = true;
  player.clip = intro();
  o.setActive(true);
  for (auto _ : state) world.step(1 / 60.0f);
}

}  // namespace

BENCHMARK(BM_TheoraDecodeOnly);
BENCHMARK(BM_DecodeAndConvertToRgba);
BENCHMARK(BM_VideoPlayerFrame);
BENCHMARK_MAIN();
