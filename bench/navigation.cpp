// Navigation costs: a path query across a furnished room, a nearest-point
// query, and one frame of an agent re-planning to a moving target (the
// enemy's chase sets its destination every frame).
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavigationSystem.h"

using namespace hush;

namespace {

NavGeometry furnishedRoom() {
  NavGeometry g;
  g.addBox(Mat4(1.0f), {0, -0.5f, 0}, {15, 0.5f, 15});
  for (int i = 0; i < 6; ++i) {
    // Partition walls with doorways, and furniture blocks.
    g.addBox(Mat4(1.0f), {-15.0f + 5.0f * i, 1.0f, (i % 2 ? 4.0f : -4.0f)}, {0.1f, 1.0f, 11.0f});
    g.addBox(Mat4(1.0f), {-12.0f + 5.0f * i, 0.5f, 0.0f}, {0.8f, 0.5f, 0.8f});
  }
  return g;
}

const NavMesh& mesh() {
  static std::unique_ptr<NavMesh> m = NavMesh::bake(furnishedRoom(), NavMeshSettings{});
  return *m;
}

void PathQueryAcrossTheRoom(benchmark::State& state) {
  const NavMesh& m = mesh();
  for (auto _ : state) benchmark::DoNotOptimize(m.findPath({-14, 0, -14}, {14, 0, 14}));
}
BENCHMARK(PathQueryAcrossTheRoom);

void NearestPointWithinPatrolRadius(benchmark::State& state) {
  const NavMesh& m = mesh();
  float x = 0;
  for (auto _ : state) {
    x = x > 14 ? -14 : x + 0.37f;
    benchmark::DoNotOptimize(m.nearestPoint({x, 3, x * 0.5f}, 50.0f));
  }
}
BENCHMARK(NearestPointWithinPatrolRadius);

void ChasingAgentFrame(benchmark::State& state) {
  World world;
  auto& nav = world.addSystem<NavigationSystem>();
  nav.setGeometrySource([](World&, NavGeometry& g, int) { g = furnishedRoom(); });
  world.createObject("Navigation").addComponent<NavMeshSurface>().useCache = false;
  SceneObject& e = world.createObject("Enemy");
  e.transform().setPosition({-14, 0, -14});
  NavAgent& a = e.addComponent<NavAgent>();
  world.step(1 / 60.f);
  float t = 0;
  for (auto _ : state) {
    t += 1 / 60.f;
    a.setDestination({std::sin(t) * 12.0f, 0, std::cos(t) * 12.0f});
    world.step(1 / 60.f);
  }
}
BENCHMARK(ChasingAgentFrame);

}  // namespace

BENCHMARK_MAIN();
