// The house's furniture kit (tools/kitgen/house_kit.json): every piece the
// house is furnished with loads through the glTF loader with its shared
// materials and box colliders (its props without), and the hiding places
// leave room for a player.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/TempLevel.h"

using namespace hush;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kPieces = {
    "sofa", "armchair", "coffee_table", "tv_stand", "rug", "kitchen_counter", "fridge", "stove", "dining_table",
    "chair", "bed_double", "bed_child", "wardrobe", "cupboard", "bookshelf", "desk", "bathtub", "toilet", "sink", "car",
    "workbench", "garage_shelf", "lab_table", "lab_shelf", "toy_box", "floor_lamp",
    // Drawn only: the level's own objects give doors and pick-ups their colliders.
    "door", "key", "battery", "cassette", "potion", "flask_red", "flask_blue", "flask_amber"};
constexpr std::size_t kFurniture = 26;  // the pieces before the props

constexpr float kSpacing = 8.0f;  // apart, so one piece's rays never meet another

// A level of the house's own models, materials and textures, one piece each
// kSpacing metres along +X in the order of kPieces.
class HouseKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path house = fs::path(HUSH_SOURCE_DIR) / "levels/house";
    for (const char* dir : {"models", "materials", "textures"})
      fs::copy(house / dir, level_.folder() / dir, fs::copy_options::recursive);
    std::string objects;
    for (std::size_t i = 0; i < kPieces.size(); ++i)
      objects += std::string(i ? "," : "") + "{\"name\": \"" + kPieces[i] + "\", \"model\": \"models/" + kPieces[i] +
                 ".glb\", \"position\": [" + std::to_string(static_cast<float>(i) * kSpacing) + ", 0, 0]}";
    level_.write("level.json",
                 "{\"physics\": {\"layers\": {\"Wood\": 8, \"Tile\": 9, \"Carpet\": 10, \"Concrete\": 11}},"
                 " \"objects\": [{\"name\": \"Kit\", \"children\": [" +
                     objects + "]}]}");
    EngineConfig config;
    config.mode = RunMode::Headless;
    installSystems(world_, config);
    const LevelLoadResult result = LevelLoader::load(world_, level_.folder().string());
    ASSERT_TRUE(result.ok) << result.error;
  }

  static Vec3 at(const std::string& piece, Vec3 local) {
    for (std::size_t i = 0; i < kPieces.size(); ++i)
      if (kPieces[i] == piece) return {local.x + static_cast<float>(i) * kSpacing, local.y, local.z};
    ADD_FAILURE() << "no piece " << piece;
    return local;
  }

  hush::testing::TempLevel level_;
  World world_;
};

void collect(SceneObject* o, int& meshes, int& colliders, bool& emptyMesh) {
  for (std::size_t i = 0; i < o->childCount(); ++i) {
    SceneObject* c = o->child(i);
    if (const MeshRenderer* r = c->getComponent<MeshRenderer>()) {
      ++meshes;
      emptyMesh |= !r->mesh;
    }
    colliders += c->getComponent<BoxCollider>() ? 1 : 0;
    collect(c, meshes, colliders, emptyMesh);
  }
}

}  // namespace

TEST_F(HouseKitTest, EveryPieceLoadsWithMeshesAndColliders) {
  for (std::size_t i = 0; i < kPieces.size(); ++i) {
    const std::string& piece = kPieces[i];
    SceneObject* o = world_.find("/Kit/" + piece);
    ASSERT_NE(o, nullptr) << piece;
    int meshes = 0, colliders = 0;
    bool emptyMesh = false;
    collect(o, meshes, colliders, emptyMesh);
    EXPECT_GE(meshes, 3) << piece;
    if (i < kFurniture)
      EXPECT_GE(colliders, 1) << piece;
    else
      EXPECT_EQ(colliders, 0) << piece;
    EXPECT_FALSE(emptyMesh) << piece;
  }
}

TEST_F(HouseKitTest, HidingPlacesLeaveRoomAndPiecesFaceForward) {
  struct Ray {
    const char* piece;
    Vec3 from, direction;
    float length;
    const char* hits;  // the part met first, or nullptr where the way must be clear
  };
  const Ray rays[] = {
      // Standing inside a wardrobe or cupboard: the front (+Z, the game's
      // forward) and its open doors leave the way out clear; the back and
      // the sides are closed.
      {"wardrobe", {0.2f, 1.0f, 0}, {0, 0, 1}, 2.0f, nullptr},
      {"wardrobe", {0, 1.0f, 0}, {0, 0, -1}, 1.0f, "Back"},
      {"wardrobe", {0, 1.0f, 0}, {1, 0, 0}, 1.0f, "Side Left"},
      {"cupboard", {0.2f, 1.0f, 0}, {0, 0, 1}, 2.0f, nullptr},
      {"cupboard", {0, 1.0f, 0}, {-1, 0, 0}, 1.0f, "Side Right"},
      // Under a bed there is room to lie; the mattress lies on the frame.
      {"bed_double", {-2.0f, 0.15f, 0}, {1, 0, 0}, 4.0f, nullptr},
      {"bed_double", {0, 2.0f, 0}, {0, -1, 0}, 2.0f, "Mattress"},
      {"bed_child", {-2.0f, 0.15f, 0}, {1, 0, 0}, 4.0f, nullptr},
      {"bed_child", {0, 2.0f, 0}, {0, -1, 0}, 2.0f, "Mattress"},
      // Every piece faces +Z: the sofa's back and the bed's head are at -Z.
      {"sofa", {0, 0.7f, 2.0f}, {0, 0, -1}, 4.0f, "Back"},
      {"bed_double", {0, 0.8f, -2.0f}, {0, 0, 1}, 4.0f, "Headboard"},
  };
  for (const Ray& r : rays) {
    RaycastHit hit;
    const bool met = Physics::raycast(world_, at(r.piece, r.from), r.direction, hit, r.length);
    if (!r.hits)
      EXPECT_FALSE(met) << r.piece << ": the way is blocked by " << hit.object->name();
    else
      EXPECT_EQ(met ? hit.object->name() : "nothing", r.hits) << r.piece;
  }
}
