/*
 * Loads the testbed's enemy model from a temporary level and plays it at 60 steps a second,
 * checking limb and body angles in the walk, attack and death states. The fixture copies the model
 * file and writes a level that uses it as a template, so both have to be on disk before the loader
 * runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/anim/AnimationStateMachine.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"

using namespace hush;
namespace fs = std::filesystem;

namespace {

// The testbed's enemy figure, placed in a level of its own.
class EnemyModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("hush_enemy_model_" + std::to_string(::getpid()));
    fs::create_directories(dir / "enemy");
    fs::copy_file(fs::path(HUSH_SOURCE_DIR) / "levels/testbed/enemy/enemy_model.json", dir / "enemy/enemy_model.json",
                  fs::copy_options::overwrite_existing);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader reads it.
    std::ofstream(dir / "level.json") << R"({"objects": [{"name": "Enemy", "template": "enemy/enemy_model.json"}]})";
    world.addSystem<AnimationSystem>();
    const LevelLoadResult r = LevelLoader::load(world, dir);
    ASSERT_TRUE(r.ok) << r.error;
    machine = world.find("/Enemy")->getComponent<AnimationStateMachine>();
    ASSERT_NE(machine, nullptr);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Pitch in degrees, taken from the height of the rotated forward vector: positive is down,
  // negative up. The clamp keeps a rounding error past 1 from making asin return NaN.
  float pitchOf(const char* path) {
    const Vec3 fwd = world.find(path)->transform().localRotation() * math::kForward;
    return std::asin(std::clamp(-fwd.y, -1.0f, 1.0f)) * math::kRadToDeg;
  }
  // Adding 0.5 before the cast rounds to the nearest step, so 0.35 s is 21 steps even if the
  // product falls just short of 21.
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) world.step(1 / 60.0f);
  }
  fs::path dir;
  World world;
  AnimationStateMachine* machine = nullptr;
};

TEST_F(EnemyModelTest, WalksOnSpeedSwingingItsLegsInTurn) {
  EXPECT_EQ(machine->currentState().name, "Idle");
  machine->setFloat("Speed", 1.5f);
  seconds(0.5f);
  EXPECT_EQ(machine->currentState().name, "Walk");
  const float left = pitchOf("/Enemy/Body/Leg L"), right = pitchOf("/Enemy/Body/Leg R");
  EXPECT_GT(std::abs(left - right), 20.0f);  // one leg forward, the other back
  seconds(0.5f);
  // The product is negative only if the difference has changed sign, that is, if the legs have
  // swapped places.
  EXPECT_LT((pitchOf("/Enemy/Body/Leg L") - pitchOf("/Enemy/Body/Leg R")) * (left - right), 0.0f);
}

TEST_F(EnemyModelTest, AttackReachesHalfItsLengthAndRaisesTheArms) {
  machine->setBool("Attack", true);
  seconds(0.35f);
  EXPECT_EQ(machine->currentState().name, "Attack");
  EXPECT_LT(pitchOf("/Enemy/Body/Arm R"), -60.0f);  // raised forward and up
  seconds(0.3f);
  EXPECT_GE(machine->currentState().normalizedTime, 0.5f);
}

TEST_F(EnemyModelTest, DeathStateLaysTheBodyOnItsBack) {
  machine->play("death");
  seconds(2.0f);
  const Vec3 up = world.find("/Enemy/Body")->transform().rotation() * math::kUp;
  // The y of a rotated unit up vector is the cosine of its tilt, so less than 0.2 means tipped by
  // more than 78 degrees.
  EXPECT_LT(up.y, 0.2f);
  EXPECT_LT(world.find("/Enemy/Body")->transform().position().y, 0.4f);
}

}  // namespace
