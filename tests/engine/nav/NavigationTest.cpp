#include <gtest/gtest.h>

#include <recastnavigation/DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

using namespace hush;

namespace {

// A 20 x 20 m floor with a wall across the middle that leaves a gap at +X.
NavGeometry roomWithWall() {
  NavGeometry g;
  g.addBox(Mat4(1.0f), {0, -0.5f, 0}, {10, 0.5f, 10});
  g.addBox(Mat4(1.0f), {-2, 1, 0}, {8, 1, 0.25f});  // from x = -10 to x = 6
  return g;
}

class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& nav = world.addSystem<NavigationSystem>();
    nav.setGeometrySource([](World&, NavGeometry& g, int) { g = roomWithWall(); });
    SceneObject& s = world.createObject("Navigation");
    s.addComponent<NavMeshSurface>().useCache = false;
  }
  NavAgent& spawnAgent(const Vec3& at) {
    SceneObject& e = world.createObject("Enemy");
    e.transform().setPosition(at);
    NavAgent& a = e.addComponent<NavAgent>();
    a.speed = 3.5f;
    a.acceleration = 20.0f;
    return a;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(1 / 60.f);
  }
  World world;
};

TEST_F(NavigationTest, BakedMeshCoversTheFloorButNotTheWall) {
  NavMesh* mesh = world.system<NavigationSystem>()->mesh(world);
  ASSERT_NE(mesh, nullptr);
  EXPECT_GT(mesh->polygonCount(), 0);
  auto onFloor = mesh->nearestPoint({3, 0, 5}, 0.5f);
  ASSERT_TRUE(onFloor);
  EXPECT_NEAR(onFloor->y, 0.0f, 0.2f);
  // The wall's top is too narrow to stand on, so the nearest point is beside it.
  auto nearWall = mesh->nearestPoint({0, 0, 0}, 2.0f);
  ASSERT_TRUE(nearWall);
  EXPECT_GT(std::abs(nearWall->z), 0.25f);
}

TEST_F(NavigationTest, NearestPointRefusesPointsFartherThanTheRadius) {
  EXPECT_FALSE(NavigationSystem::nearestPoint(world, {0, 5, 5}, 1.0f));
  EXPECT_TRUE(NavigationSystem::nearestPoint(world, {0, 5, 5}, 6.0f));
  EXPECT_FALSE(NavigationSystem::nearestPoint(world, {40, 0, 40}, 10.0f));
}

TEST_F(NavigationTest, AgentWalksAroundTheWallAndReportsRemainingDistance) {
  NavAgent& a = spawnAgent({-5, 0, -5});
  a.stoppingDistance = 0.3f;
  frames(1);
  a.setDestination({-5, 0, 5});
  EXPECT_TRUE(a.pathPending());
  frames(1);
  EXPECT_FALSE(a.pathPending());
  // Around the gap at x > 6: much longer than the straight 10 m.
  EXPECT_GT(a.remainingDistance(), 20.0f);
  bool crossedGap = false;
  float fastest = 0.0f;
  for (int i = 0; i < 60 * 20 && a.remainingDistance() > a.stoppingDistance; ++i) {
    frames(1);
    fastest = std::max(fastest, glm::length(Vec3(a.velocity().x, 0, a.velocity().z)));
    const Vec3 p = a.transform().position();
    if (std::abs(p.z) < 0.5f) {
      crossedGap = true;
      EXPECT_GT(p.x, 6.0f) << "walked through the wall";
    }
  }
  EXPECT_TRUE(crossedGap);
  EXPECT_LE(a.remainingDistance(), a.stoppingDistance);
  EXPECT_LT(glm::length(a.transform().position() - Vec3(-5, 0, 5)), 0.6f);
  // On the long straights it walks at its speed, and never faster.
  EXPECT_NEAR(fastest, a.speed, 0.05f * a.speed);
}

TEST_F(NavigationTest, StoppedAgentHoldsStillAndGoesOnWhenReleased) {
  NavAgent& a = spawnAgent({-5, 0, -5});
  frames(1);
  a.setDestination({5, 0, -5});
  frames(30);
  a.setStopped(true);
  frames(1);
  const Vec3 held = a.transform().position();
  frames(30);
  EXPECT_LT(glm::length(a.transform().position() - held), 1e-3f);
  EXPECT_FLOAT_EQ(glm::length(a.velocity()), 0.0f);
  a.setStopped(false);
  frames(30);
  EXPECT_GT(glm::length(a.transform().position() - held), 0.5f);
}

TEST_F(NavigationTest, SettingTheSameDestinationEveryFrameKeepsMoving) {
  NavAgent& a = spawnAgent({-5, 0, -5});
  frames(1);
  const Vec3 start = a.transform().position();
  for (int i = 0; i < 60; ++i) {
    a.setDestination({5, 0, -5});
    frames(1);
  }
  EXPECT_GT(glm::length(a.transform().position() - start), 2.5f);
}

TEST_F(NavigationTest, TeleportedAgentIsReseatedWhereItWasPut) {
  NavAgent& a = spawnAgent({-5, 0, -5});
  frames(2);
  a.transform().setPosition({5, 0, 5});
  frames(1);
  EXPECT_LT(glm::length(a.transform().position() - Vec3(5, 0, 5)), 0.2f);
}

// The room's mesh, from the cache in dir or baked (and cached there); it must
// be usable either way.
void bakeWithCacheIn(const std::filesystem::path& dir) {
  World world;
  auto& nav = world.addSystem<NavigationSystem>(dir);
  nav.setGeometrySource([](World&, NavGeometry& g, int) { g = roomWithWall(); });
  world.createObject("Navigation").addComponent<NavMeshSurface>();
  ASSERT_NE(nav.mesh(world), nullptr);
  EXPECT_TRUE(nav.mesh(world)->nearestPoint({3, 0, 5}, 0.5f));
}

TEST(NavMeshCache, SecondBakeOfTheSameGeometryComesFromTheCacheFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("hush-nav-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (int run = 0; run < 2; ++run) {
    bakeWithCacheIn(dir);
    EXPECT_TRUE(std::filesystem::exists(dir / "navmesh.cache"));
  }
  // A cache cut short (a write that was killed) is baked again, not trusted.
  std::filesystem::resize_file(dir / "navmesh.cache", std::filesystem::file_size(dir / "navmesh.cache") / 2);
  bakeWithCacheIn(dir);
  std::filesystem::remove_all(dir);
}

// A cache whose header still matches but whose tile says it has two billion
// polygons, as a damaged disk or a hand edit might leave it.
TEST(NavMeshCache, ACacheDamagedBehindAGoodHeaderIsBakedAgain) {
  const auto dir = std::filesystem::temp_directory_path() / ("hush-nav-damaged-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "navmesh.cache";
  bakeWithCacheIn(dir);
  const auto size = std::filesystem::file_size(file);
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    const std::int32_t polygons = 0x7fffffff;
    f.seekp(32 + offsetof(dtMeshHeader, polyCount));  // past magic, key, size and checksum
    f.write(reinterpret_cast<const char*>(&polygons), sizeof(polygons));
  }
  bakeWithCacheIn(dir);
  EXPECT_EQ(std::filesystem::file_size(file), size);  // written again whole
  std::filesystem::remove_all(dir);
}

// Tile data is checked before Detour reads it, whatever checksum came with it.
TEST(NavMeshData, TileDataWithIndicesPastItsArraysIsRefused) {
  std::unique_ptr<NavMesh> baked = NavMesh::bake(roomWithWall(), NavMeshSettings{});
  ASSERT_NE(baked, nullptr);
  const std::vector<std::uint8_t> good = baked->data();
  dtMeshHeader h;
  std::memcpy(&h, good.data(), sizeof(h));
  const std::size_t polys = ((sizeof(dtMeshHeader) + 3) & ~3u) + ((h.vertCount * 12 + 3) & ~3u);
  const struct {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* reason;
  } cases[] = {
      {"polygon count", [](auto& d) { d[offsetof(dtMeshHeader, polyCount)] = 0xff; }, "arrays longer than the data"},
      {"corner index",
       [&](auto& d) {
         const std::uint16_t past = static_cast<std::uint16_t>(h.vertCount);
         std::memcpy(&d[polys + offsetof(dtPoly, verts)], &past, sizeof(past));
       },
       "a polygon corner past the vertices"},
      {"cut short", [](auto& d) { d.resize(d.size() / 2); }, "arrays longer than the data"},
      {"header only", [](auto& d) { d.resize(8); }, "shorter than a tile header"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> data = good;
    c.damage(data);
    std::string error;
    EXPECT_EQ(NavMesh::fromData(data, &error), nullptr) << c.what;
    EXPECT_EQ(error, std::string("the navigation mesh data is not valid: ") + c.reason) << c.what;
  }
  EXPECT_NE(NavMesh::fromData(good), nullptr);
}

}  // namespace

namespace {

TEST(NavMeshFromColliders, FloorAndWallsCountButBodiesTriggersAndOtherLayersDoNot) {
  World world;
  world.addSystem<PhysicsSystem>();
  auto& nav = world.addSystem<NavigationSystem>();
  world.createObject("Navigation").addComponent<NavMeshSurface>().useCache = false;
  SceneObject& floor = world.createObject("Floor");
  floor.transform().setPosition({0, -0.5f, 0});
  floor.addComponent<BoxCollider>().size = {20, 1, 20};
  // A crate with a body may be pushed away: the floor under it stays walkable.
  SceneObject& crate = world.createObject("Crate");
  crate.transform().setPosition({3, 1, 3});
  crate.addComponent<BoxCollider>().size = {2, 2, 2};
  crate.addComponent<RigidBody>().isKinematic = true;
  SceneObject& trigger = world.createObject("Trigger");
  trigger.transform().setPosition({-3, 1, -3});
  auto& t = trigger.addComponent<BoxCollider>();
  t.size = {2, 2, 2};
  t.isTrigger = true;
  SceneObject& pillar = world.createObject("Pillar");
  pillar.transform().setPosition({-3, 1, 3});
  pillar.addComponent<BoxCollider>().size = {2, 2, 2};

  NavMesh* mesh = nav.mesh(world);
  ASSERT_NE(mesh, nullptr);
  for (Vec3 p : {Vec3(3, 0, 3), Vec3(-3, 0, -3), Vec3(6, 0, -6)}) {
    auto q = mesh->nearestPoint(p, 0.3f);
    ASSERT_TRUE(q) << p.x << "," << p.z;
    EXPECT_NEAR(q->y, 0.0f, 0.2f);
  }
  // The solid pillar is an obstacle: its centre is off the mesh at floor level.
  EXPECT_FALSE(mesh->nearestPoint({-3, 0, 3}, 0.3f));
}

}  // namespace
