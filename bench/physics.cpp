// Physics costs: an engine raycast against Bullet's own closest-hit ray on
// the same world (the engine adds layer, trigger and collider lookup on top),
// one character controller move with its gravity move, and one physics step
// of a furnished room with falling crates, a walking kinematic body and
// trigger volumes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/ConsoleOptions.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

using namespace hush;

namespace {

// Builds an object with a box collider of full edge lengths `size`, centred on `p`: the floor at y
// -0.5 with height 1 has its top at y 0. The reference returned lets callers add a body, tag or
// layer.
SceneObject& box(World& w, const char* name, const Vec3& p, const Vec3& size) {
  SceneObject& o = w.createObject(name);
  o.transform().setPosition(p);
  o.addComponent<BoxCollider>().size = size;
  return o;
}

// A 12 x 12 m room: floor, ceiling, walls, 60 pieces of furniture, 3 door
// triggers, 20 crates on the floor, a kinematic enemy and the player.
struct Room {
  World world;
  // Must stay declared after `world`: members are initialised in declaration order, and this one
  // calls into it.
  PhysicsSystem& physics = world.addSystem<PhysicsSystem>();
  CharacterController* player = nullptr;
  SceneObject* enemy = nullptr;

  Room() {
    world.setFixedDeltaTime(0.02f);
    box(world, "Floor", {0, -0.5f, 0}, {12, 1, 12});
    box(world, "Ceiling", {0, 3.5f, 0}, {12, 1, 12});
    box(world, "WallN", {0, 1.5f, 6}, {12, 3, 0.2f});
    box(world, "WallS", {0, 1.5f, -6}, {12, 3, 0.2f});
    box(world, "WallE", {6, 1.5f, 0}, {0.2f, 3, 12});
    box(world, "WallW", {-6, 1.5f, 0}, {0.2f, 3, 12});
    // Ten columns by six rows, from (-5, -5) to x 4.9, z 5.0 for i = 59. The row uses integer
    // division, so i / 10 has to happen before the cast.
    for (int i = 0; i < 60; ++i) {
      const float x = -5.0f + static_cast<float>(i % 10) * 1.1f;
      const float z = -5.0f + static_cast<float>(i / 10) * 2.0f;
      SceneObject& f = box(world, "Furniture", {x, 0.4f, z}, {0.5f, 0.8f, 0.4f});
      // Pieces 0, 7, 14 and so on to 56 go on this layer, nine of the sixty.
      if (i % 7 == 0) f.setLayer(physics::kIgnoreRayLayer);
    }
    for (int i = 0; i < 3; ++i) {
      SceneObject& t = box(world, "DoorTrigger", {-4.0f + 4.0f * static_cast<float>(i), 1, 5.5f}, {1.5f, 2, 0.6f});
      t.setTag("Door");
      t.getComponent<BoxCollider>()->isTrigger = true;
    }
    // Five columns by four rows. The crates start with their undersides at y 1.35, above the
    // furniture tops at 0.8, so none begins inside a piece.
    for (int i = 0; i < 20; ++i) {
      SceneObject& c =
          box(world, "Crate",
              {-4.5f + static_cast<float>(i % 5) * 2.2f, 1.5f, -4.0f + static_cast<float>(i / 5) * 2.1f}, Vec3(0.3f));
      c.addComponent<RigidBody>().mass = 2.0f;
    }
    enemy = &world.createObject("Enemy");
    enemy->setTag("Enemy");
    enemy->transform().setPosition({0, 1, 0});
    enemy->addComponent<RigidBody>().isKinematic = true;
    enemy->addComponent<CapsuleCollider>();
    SceneObject& p = world.createObject("Player");
    p.setTag("Player");
    p.transform().setPosition({0, 0.1f, -2});
    player = &p.addComponent<CharacterController>();
    player->center = {0, 1.08f, 0};
    // 100 steps of 0.02 s simulate 2 s, spent here so that no timed loop pays for the settling.
    for (int i = 0; i < 100; ++i) physics.step(world, 0.02f);  // crates come to rest
  }
};

// Built on the first call and then shared, so callers fetch it before their timed loop. Nothing
// resets it: the player, enemy and crates stay where the previous benchmark, or an earlier run of
// the same one, left them.
Room& room() {
  static Room r;
  return r;
}

std::vector<std::pair<Vec3, Vec3>> rays() {
  std::vector<std::pair<Vec3, Vec3>> out;
  for (int i = 0; i < 64; ++i) {
    const float a = static_cast<float>(i) * 0.098f;
    const Vec3 from{0, 1.6f, -2};
    out.push_back({from, glm::normalize(Vec3(std::sin(a), -0.2f + 0.01f * static_cast<float>(i % 20), std::cos(a)))});
  }
  return out;
}

void BM_EngineRaycast(benchmark::State& state) {
  Room& r = room();
  const auto rs = rays();
  std::size_t i = 0;
  RaycastHit hit;
  for (auto _ : state) {
    // The mask wraps the index without a division. It works because rays() returns 64 entries, a
    // power of two; change both together.
    const auto& [from, dir] = rs[i++ & 63];
    benchmark::DoNotOptimize(Physics::raycast(r.world, from, dir, hit, 20.0f, physics::kAllLayers));
  }
}
BENCHMARK(BM_EngineRaycast);

void bulletRaycasts(benchmark::State& state, bool gjk) {
  Room& r = room();
  const auto rs = rays();
  std::size_t i = 0;
  Vec3 point;
  for (auto _ : state) {
    const auto& [from, dir] = rs[i++ & 63];
    // Takes an end point instead of a direction and length; 20 times the unit direction gives the
    // same segment as the engine's 20 m ray.
    benchmark::DoNotOptimize(r.physics.rawBulletRaycast(from, from + dir * 20.0f, point, gjk));
  }
}

// Bullet's default ray, and the same rays with the convex cast the engine uses.
void BM_BulletRaycast(benchmark::State& state) { bulletRaycasts(state, false); }
BENCHMARK(BM_BulletRaycast);
void BM_BulletRaycastGjk(benchmark::State& state) { bulletRaycasts(state, true); }
BENCHMARK(BM_BulletRaycastGjk);

// One frame of the player: a sprint step and the gravity move, walking in circles.
void BM_ControllerMove(benchmark::State& state) {
  Room& r = room();
  int frame = 0;
  float vv = 0;
  for (auto _ : state) {
    const float a = static_cast<float>(frame++) * 0.01f;
    // While grounded, the fall speed is set back to a small downward value; otherwise it would
    // grow every frame.
    if (r.player->isGrounded() && vv < 0) vv = -2.0f;
    // 10 m/s gives 0.167 m a frame. Turning 0.01 rad a frame makes a circle of about 16.7 m
    // radius, larger than the room, so the player also runs into obstacles.
    r.player->move(Vec3(std::sin(a), 0, std::cos(a)) * (10.0f / 60.0f));
    // Adds 0.327 m/s of fall per frame: from -2 the speed becomes -2.327, and the next move goes
    // down 0.039 m.
    vv += -19.62f / 60.0f;
    benchmark::DoNotOptimize(r.player->move({0, vv / 60.0f, 0}));
  }
}
BENCHMARK(BM_ControllerMove);

void BM_RoomPhysicsStep(benchmark::State& state) {
  Room& r = room();
  int frame = 0;
  for (auto _ : state) {
    const float a = static_cast<float>(frame++) * 0.02f;
    // A circle of 4 m radius at 0.02 rad a step, about 0.08 m each time, set before the step so
    // that the step works with the new position.
    r.enemy->transform().setPosition({4.0f * std::sin(a), 1, 4.0f * std::cos(a)});
    r.physics.step(r.world, 0.02f);
  }
}
BENCHMARK(BM_RoomPhysicsStep);

// The bundled level's physics step, once it carries colliders.
void BM_TestbedPhysicsStep(benchmark::State& state) {
  World world;
  world.setFixedDeltaTime(0.02f);
  PhysicsSystem& physics = world.addSystem<PhysicsSystem>();
  const LevelLoadResult r = LevelLoader::load(world, std::string(HUSH_SOURCE_DIR) + "/levels/testbed");
  const std::size_t colliders = world.findComponents<Collider>().size();
  // An empty world would give a meaninglessly low time, so it is reported as an error instead of
  // being measured.
  if (!r.ok || colliders == 0) {
    state.SkipWithError(r.ok ? "levels/testbed has no colliders yet" : "levels/testbed did not load");
    return;
  }
  for (auto _ : state) physics.step(world, 0.02f);
  state.counters["colliders"] = static_cast<double>(colliders);
}
BENCHMARK(BM_TestbedPhysicsStep);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    // Keyed by benchmark name, so a later run with the same name replaces the earlier one. The
    // time is per iteration in the run's own unit, which the compared benchmarks must share for
    // their ratio to hold.
    for (const Run& r : runs) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter(hush::bench::consoleOptions(argc, argv));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The keys must match the registered function names. A benchmark left out by a filter reads as 0
  // here, and the checks below then drop its line and avoid dividing by zero.
  const double engine = reporter.ns["BM_EngineRaycast"];
  const double raw = reporter.ns["BM_BulletRaycast"];
  const double rawGjk = reporter.ns["BM_BulletRaycastGjk"];
  if (engine > 0 && rawGjk > 0)
    std::printf("raycast cost, engine / raw Bullet with the same GJK cast: %.2fx (goal <= 1.2x)\n", engine / rawGjk);
  if (engine > 0 && raw > 0) std::printf("raycast cost, engine / raw Bullet's default cast: %.2fx\n", engine / raw);
  benchmark::Shutdown();
  return 0;
}
