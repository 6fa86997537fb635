// Loading a level of many placed templates, against parsing the same JSON
// text alone with nlohmann-json (the floor any JSON level format pays).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/EngineConfig.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/GltfBuilder.h"

namespace fs = std::filesystem;
using namespace hush;

namespace {

class BenchProp : public Component {
 public:
  float speed = 1;
  std::string label;
  Ref<SceneObject> target;
  reflect::EventList onUse;
  void Touch() {}
};

}  // namespace

HUSH_REGISTER_TYPES(registerLevelBenchTypes) {
  registry.component<BenchProp>("BenchProp")
      .field("speed", &BenchProp::speed)
      .field("label", &BenchProp::label)
      .field("target", &BenchProp::target)
      .field("onUse", &BenchProp::onUse)
      .op("Touch", &BenchProp::Touch);
}

namespace {

// A level of `rooms` rooms, each holding 10 placed door templates with
// overrides: about 30 objects and 20 components per room.
fs::path makeLevel(int rooms) {
  const fs::path dir =
      fs::temp_directory_path() / ("hush_bench_level_" + std::to_string(::getpid()) + "_" + std::to_string(rooms));
  fs::create_directories(dir / "templates");
  std::ofstream(dir / "templates/door.json") << R"({
    "name": "Door",
    "components": [{ "type": "BenchProp", "label": "door", "target": "~/Hinge",
                     "onUse": [{ "target": "~/Hinge", "call": "BenchProp.Touch" }] }],
    "children": [{ "name": "Hinge", "position": [0.5, 0, 0],
                   "components": [{ "type": "BenchProp", "target": "~" }] }]
  })";
  nlohmann::json level;
  level["templates"]["Door"] = "templates/door.json";
  nlohmann::json roomsJson = nlohmann::json::array();
  for (int r = 0; r < rooms; ++r) {
    nlohmann::json room{{"name", "Room " + std::to_string(r)}, {"position", {r * 10.0, 0, 0}}};
    nlohmann::json children = nlohmann::json::array();
    for (int d = 0; d < 10; ++d)
      children.push_back({{"name", "Door " + std::to_string(d)},
                          {"template", "Door"},
                          {"position", {d, 0, 1}},
                          {"rotation", {0, d * 9, 0}},
                          {"overrides", {{".", {{"BenchProp", {{"speed", d}}}}}}}});
    children.push_back({{"name", "Light"}, {"components", {{{"type", "BenchProp"}, {"target", "../Door 3/Hinge"}}}}});
    room["children"] = children;
    roomsJson.push_back(room);
  }
  level["objects"] = roomsJson;
  std::ofstream(dir / "level.json") << level.dump(2);
  return dir;
}

// Loads the level into a fresh world per iteration (the world's teardown is
// part of each iteration) and reports its objects.
void loadRepeatedly(benchmark::State& state, const fs::path& dir) {
  std::size_t objects = 0;
  for (auto _ : state) {
    World world;
    LevelLoadResult r = LevelLoader::load(world, dir);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    objects = world.objectCount();
    benchmark::DoNotOptimize(r.roots.data());
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["objects/s"] =
      benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsIterationInvariantRate);
  fs::remove_all(dir);
}

void BM_LevelLoad(benchmark::State& state) { loadRepeatedly(state, makeLevel(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_LevelLoad)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// One parent holding `count` children: loading and tearing down must grow
// with the number of objects, not with its square.
fs::path makeWideLevel(int count) {
  const fs::path dir =
      fs::temp_directory_path() / ("hush_bench_wide_" + std::to_string(::getpid()) + "_" + std::to_string(count));
  fs::create_directories(dir);
  nlohmann::json children = nlohmann::json::array();
  for (int i = 0; i < count; ++i)
    children.push_back({{"name", "Item " + std::to_string(i)}, {"position", {i % 100, 0, i / 100}}});
  nlohmann::json level;
  level["objects"] = nlohmann::json::array({{{"name", "Shelf"}, {"children", children}}});
  std::ofstream(dir / "level.json") << level.dump();
  return dir;
}

void BM_LevelLoadAndTeardownWideParent(benchmark::State& state) {
  loadRepeatedly(state, makeWideLevel(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LevelLoadAndTeardownWideParent)->Arg(10'000)->Arg(160'000)->Unit(benchmark::kMillisecond);

// A house authored as content: a glTF model of `nodes` furniture parts (box
// meshes with colliders, named layers and a shared material in their extras)
// placed five times, about 5 * (nodes + 1) objects.
fs::path makeModelLevel(int nodes) {
  const fs::path dir =
      fs::temp_directory_path() / ("hush_bench_model_" + std::to_string(::getpid()) + "_" + std::to_string(nodes));
  fs::create_directories(dir / "models");
  fs::create_directories(dir / "materials");
  std::ofstream(dir / "materials/wood.json") << R"({"baseColor": [0.42, 0.3, 0.22], "specular": 0.3})";
  testing::GltfBuilder g;
  const int meshes[3] = {g.box("Leg", {0, 0, 0}, {0.05f, 0.7f, 0.05f}), g.box("Top", {0, 0.7f, 0}, {1.4f, 0.75f, 0.8f}),
                         g.box("Shelf", {0, 0, 0}, {1.6f, 1.8f, 0.45f})};
  const int house = g.node({{"name", "House"}});
  for (int i = 0; i < nodes; ++i)
    g.node({{"name", "Part " + std::to_string(i)},
            {"mesh", meshes[i % 3]},
            {"translation", {i % 40, 0, i / 40}},
            {"extras", {{"collider", "box"}, {"layer", "Wood"}, {"material", "materials/wood.json"}}}},
           house);
  std::ofstream(dir / "models/house.glb", std::ios::binary) << g.glb();
  nlohmann::json objects = nlohmann::json::array();
  for (int i = 0; i < 5; ++i)
    objects.push_back(
        {{"name", "Storey " + std::to_string(i)}, {"position", {0, i * 3, 0}}, {"model", "models/house.glb"}});
  nlohmann::json level{{"physics", {{"layers", {{"Wood", 8}}}}}, {"objects", objects}};
  std::ofstream(dir / "level.json") << level.dump();
  return dir;
}

void BM_ModelLevelLoad(benchmark::State& state) {
  loadRepeatedly(state, makeModelLevel(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ModelLevelLoad)->Arg(1000)->Unit(benchmark::kMillisecond);

// The house as shipped, into a headless world with the program's systems:
// its sounds, images and video read (their samples decoded afterwards, off
// this thread), models and navigation built. This is what the first frame
// waits for after the window opens.
void BM_HouseLoad(benchmark::State& state) {
  const fs::path house = fs::path(HUSH_SOURCE_DIR) / "levels/house";
  EngineConfig config;
  config.mode = RunMode::Headless;
  std::size_t objects = 0;
  for (auto _ : state) {
    World world;
    installSystems(world, config);
    LevelLoadResult r = LevelLoader::load(world, house);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    objects = world.objectCount();
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_HouseLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: reading and parsing the level file alone, with no scene built.
void BM_JsonParseOnly(benchmark::State& state) {
  const fs::path dir = makeLevel(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::ifstream in(dir / "level.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str());
    benchmark::DoNotOptimize(j);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_JsonParseOnly)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
