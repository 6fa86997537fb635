// The user interface's cost per frame: pointer hit tests and events for two
// fingers and the draw list, on a HUD of a few hundred elements, against the
// same world stepped without the UI system; and parsing an input script.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"

using namespace hush;
using namespace hush::ui;

namespace {

// 8 panels of 5 x 5 slots, each slot an image with a child icon; every
// other slot is a button. 408 graphics in all.
void buildHud(World& world) {
  SceneObject& canvasObject = world.createObject("Canvas");
  canvasObject.addComponent<Canvas>().referenceResolution = {1280, 720};
  for (int p = 0; p < 8; ++p) {
    SceneObject& panel = world.createObject("Panel" + std::to_string(p), &canvasObject);
    auto& pr = panel.addComponent<RectTransform>();
    pr.anchorMin = pr.anchorMax = pr.pivot = {0, 0};
    pr.anchoredPosition = {float(p % 4) * 320.0f, float(p / 4) * 360.0f};
    pr.sizeDelta = {300, 340};
    panel.addComponent<UiGroup>().alpha = 0.9f;
    panel.addComponent<UiImage>();
    for (int s = 0; s < 25; ++s) {
      SceneObject& slot = world.createObject("Slot", &panel);
      auto& r = slot.addComponent<RectTransform>();
      r.anchorMin = r.anchorMax = r.pivot = {0, 0};
      r.anchoredPosition = {10.0f + float(s % 5) * 58.0f, 10.0f + float(s / 5) * 66.0f};
      r.sizeDelta = {50, 60};
      slot.addComponent<UiImage>();
      if (s % 2 == 0) slot.addComponent<Button>();
      SceneObject& icon = world.createObject("Icon", &slot);
      auto& ir = icon.addComponent<RectTransform>();
      ir.stretchToParent();
      ir.sizeDelta = {-10, -10};
      icon.addComponent<UiImage>().raycastTarget = false;
    }
  }
}

// Two fingers held on the HUD, one moving (a drag), as in play.
void moveFingers(InputSystem& input, int frame) {
  float x = 100.0f + float(frame % 200);
  input.queue(InputEvent::touch(InputEvent::Type::TouchMove, 0, {x, 100}));
  input.queue(InputEvent::touch(InputEvent::Type::TouchMove, 1, {900, 500}));
}

void run(benchmark::State& state, bool withUi) {
  World world;
  auto& input = world.addSystem<InputSystem>();
  if (withUi) world.addSystem<UiSystem>();
  buildHud(world);
  input.queue(InputEvent::touch(InputEvent::Type::TouchDown, 0, {100, 100}));
  input.queue(InputEvent::touch(InputEvent::Type::TouchDown, 1, {900, 500}));
  world.step(1.0f / 60.0f);
  int frame = 0;
  for (auto _ : state) {
    moveFingers(input, frame++);
    world.step(1.0f / 60.0f);
  }
  if (withUi) state.counters["quads"] = double(world.system<UiSystem>()->drawList().vertices.size() / 4);
}

void BM_HudFrameWithoutUi(benchmark::State& state) { run(state, false); }
void BM_HudFrameWithUi(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_HudFrameWithoutUi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudFrameWithUi)->Unit(benchmark::kMicrosecond);

void BM_ParseInputScript(benchmark::State& state) {
  std::string text;
  for (int f = 1; f <= 10000; ++f)
    text += "f" + std::to_string(f) + " touch move 0 " + std::to_string(f % 1280) + " 300  # drag\n";
  for (auto _ : state) benchmark::DoNotOptimize(InputScript::parse(text, "bench"));
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ParseInputScript)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
