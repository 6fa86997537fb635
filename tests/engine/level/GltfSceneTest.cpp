// glTF models placed in levels: one object per node, with placement, meshes,
// colliders and the level data of the nodes' extras.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "support/ExpectNear.h"
#include "support/GltfBuilder.h"
#include "support/TempLevel.h"

namespace hush {
namespace {

// Has one plain number and one object reference, so components given in a node's extras are tested
// both for reading values and for resolving paths.
class Hinge : public Component {
 public:
  float openAngle = 0;
  Ref<SceneObject> model;
};

}  // namespace
}  // namespace hush

// Stands outside the namespaces, hence the qualified names. The registered text "Hinge" is what
// the "type" key in the extras refers to.
HUSH_REGISTER_TYPES(registerGltfSceneTestTypes) {
  registry.component<hush::Hinge>("Hinge")
      .field("openAngle", &hush::Hinge::openAngle)
      .field("model", &hush::Hinge::model);
}

namespace hush {
namespace {

using testing::expectNear;
using Json = nlohmann::json;

class GltfSceneTest : public ::testing::Test {
 protected:
  // Builds a house whose order the tests rely on: the meshes are 0 "Table Top" and 1 "Floor Slab",
  // the nodes 0 House, 1 Table, 2 Floor and 3 Door. Table names its layer by a word that the level
  // file must define, Floor gives a plain number.
  GltfSceneTest() {
    const int table = gltf.box("Table Top", {-1, 0.7f, -0.5f}, {1, 0.75f, 0.5f});
    const int floor = gltf.box("Floor Slab", {-3, -0.1f, -3}, {3, 0, 3});
    const int house = gltf.node({{"name", "House"}});
    gltf.node(
        {{"name", "Table"},
         {"mesh", table},
         {"translation", {2, 0, 1}},
         {"extras", {{"tag", "Furniture"}, {"layer", "Wood"}, {"collider", "box"}, {"material", {{"specular", 0.7}}}}}},
        house);
    gltf.node({{"name", "Floor"}, {"mesh", floor}, {"extras", {{"collider", "mesh"}, {"layer", 9}}}}, house);
    // A quarter turn about glTF's +Y; in our mirrored frame that is -90 about Y.
    gltf.node({{"name", "Door"},
               {"rotation", {0, 0.70710678, 0, 0.70710678}},
               {"translation", {0, 0, 3}},
               {"extras",
                {{"template", "templates/door.json"},
                 {"components", Json::array({Json{{"type", "Hinge"}, {"openAngle", 95}, {"model", "~"}}})}}}},
              house);
    // The Door node names this file by its path from the level folder, although the model itself
    // lies in models/.
    level.write("templates/door.json", R"({"name": "Door", "tag": "Door", "children": [{"name": "Handle"}]})");
  }
  // Writes the model and a level that places it as /Model, then loads into the fixture's world.
  // What a successful load creates stays there for the rest of the test.
  LevelLoadResult load(const std::string& file, const std::string& bytes) {
    level.write(file, bytes);
    level.write("level.json", R"({"physics": {"layers": {"Wood": 8}},
      "objects": [{"name": "Model", "position": [10, 0, 0], "model": ")" +
                                  file + R"("}]})");
    return LevelLoader::load(world, level.folder());
  }

  testing::GltfBuilder gltf;
  testing::TempLevel level;
  World world;
};

TEST_F(GltfSceneTest, NodesBecomeObjectsWithPlacementMeshesCollidersAndExtras) {
  for (const char* file : {"models/house.gltf", "models/house.glb"}) {
    SCOPED_TRACE(file);
    // Each format gets its own world, since both passes create /Model and the lookups below must
    // meet just the objects of this pass.
    World fresh;
    level.write(file, std::string(file).ends_with(".glb") ? gltf.glb() : gltf.gltf());
    level.write("level.json", R"({"physics": {"layers": {"Wood": 8}},
      "objects": [{"name": "Model", "position": [10, 0, 0], "model": ")" +
                                  std::string(file) + R"("}]})");
    const LevelLoadResult r = LevelLoader::load(fresh, level.folder());
    ASSERT_TRUE(r) << r.error;
    SceneObject* table = fresh.find("/Model/House/Table");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->tag(), "Furniture");
    // "Wood" in the extras is looked up in the level's physics layers, which give it the number 8.
    EXPECT_EQ(table->layer(), 8);
    // The level puts the model at x = 10 and the node's own x of 2 is mirrored to -2, which gives
    // 8. House adds nothing, as it has no placement of its own.
    expectNear(table->transform().position(), {8, 0, 1});  // glTF's +X is our -X
    const MeshRenderer* renderer = table->getComponent<MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->mesh);
    EXPECT_EQ(renderer->mesh->name, "Table Top");
    EXPECT_FLOAT_EQ(renderer->material.specular, 0.7f);
    const BoxCollider* box = table->getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    // The box is fitted to the mesh's bounds: y from 0.7 to 0.75 gives a height of 0.05 and a
    // center of 0.725, while x from -1 to 1 gives a width of 2.
    expectNear(box->size, {2, 0.05f, 1});
    expectNear(box->center, {0, 0.725f, 0});

    SceneObject* floor = fresh.find("/Model/House/Floor");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->layer(), 9);
    ASSERT_NE(floor->getComponent<MeshCollider>(), nullptr);
    // The collider must refer to the very mesh that the renderer draws, not to a second one with
    // equal content.
    EXPECT_EQ(floor->getComponent<MeshCollider>()->mesh, floor->getComponent<MeshRenderer>()->mesh);
    EXPECT_EQ(floor->getComponent<BoxCollider>(), nullptr);

    // A node that names a template is an instance of it, with the extras'
    // components; '~' in extras is the object the model is placed on.
    SceneObject* door = fresh.find("/Model/House/Door");
    ASSERT_NE(door, nullptr);
    // The node's extras set no tag, so this one can come only from the template.
    EXPECT_EQ(door->tag(), "Door");
    EXPECT_NE(door->findChild("Handle"), nullptr);
    const Hinge* hinge = door->getComponent<Hinge>();
    ASSERT_NE(hinge, nullptr);
    EXPECT_FLOAT_EQ(hinge->openAngle, 95);
    EXPECT_EQ(hinge->model.get(), fresh.find("/Model"));
    // The quaternion is 90 degrees about glTF's Y. Mirrored to -90, it turns forward from +Z to
    // -X.
    expectNear(door->transform().forward(), {-1, 0, 0});
    EXPECT_EQ(door->getComponent<MeshRenderer>(), nullptr);  // no mesh, no renderer
  }
}

TEST_F(GltfSceneTest, ARendererNamesOneMeshOfAModelByIndexOrName) {
  level.write("models/kit.glb", gltf.glb());
  // Writes a level with a single object A whose renderer takes the given mesh. The part after '#'
  // picks the mesh in the model, either by name, spaces included, or by number.
  const auto levelWith = [&](const char* mesh) {
    level.write("level.json",
                std::string(R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "mesh": ")") + mesh +
                    R"("}]}]})");
    return LevelLoader::load(world, level.folder());
  };
  ASSERT_TRUE(levelWith("models/kit.glb#Floor Slab"));
  EXPECT_EQ(world.find("/A")->getComponent<MeshRenderer>()->mesh->name, "Floor Slab");
  // Loads add to the world, so without this a second /A would stand beside the first and the next
  // lookup could return the old object.
  world.destroyImmediately(*world.find("/A"));
  ASSERT_TRUE(levelWith("models/kit.glb#0"));
  EXPECT_EQ(world.find("/A")->getComponent<MeshRenderer>()->mesh->name, "Table Top");
  world.destroyImmediately(*world.find("/A"));
  // The model has meshes 0 and 1. The message repeats the reference as written, '#7' included.
  EXPECT_EQ(levelWith("models/kit.glb#7").error,
            (level.folder() / "level.json").string() +
                ": /A: MeshRenderer.mesh: cannot load 'models/kit.glb#7': the model has no mesh 7 (2 meshes)");
}

TEST_F(GltfSceneTest, BadExtrasAreRefusedNamingTheFileTheNodeAndTheField) {
  const std::string file = (level.folder() / "models/house.gltf").string();
  const struct {
    // A list of pairs that start with a text becomes a JSON object, so each row's braces make an
    // extras object with one key.
    Json extras;
    // The first two rows expect the node's index and name in the file, the last two the path of
    // the object in the level. The layer row also pins the list of known layers, where Wood comes
    // from this level and the others exist without being declared in it.
    std::string error;
  } cases[] = {
      {{{"colider", "box"}},
       file +
           ": nodes[1] \"Table\": extras.colider: unknown key (extras take tag, layer, active, components, template, "
           "overrides, collider, isTrigger, material)"},
      {{{"collider", "sphere"}},
       file + ": nodes[1] \"Table\": extras.collider: expected \"box\", \"mesh\" or \"none\", got \"sphere\""},
      {{{"layer", "Stone"}},
       file + ": /Model/House/Table: layer: unknown layer 'Stone' (the level's layers: Default (0), IgnoreRay (2), "
              "Wood (8))"},
      {{{"components", Json::array({Json{{"type", "Hinge"}, {"openAngle", "wide"}}})}},
       file + ": /Model/House/Table: Hinge.openAngle: expected a number, got the text \"wide\""},
  };
  for (const auto& c : cases) {
    // Replaces the whole extras of Table, so nothing of its original extras or of the previous row
    // remains.
    gltf.doc["nodes"][1]["extras"] = c.extras;
    const LevelLoadResult r = load("models/house.gltf", gltf.gltf());
    EXPECT_EQ(r.error, c.error);
    // A refused model must leave no objects behind. The rows share one world, so this also shows
    // that the next row starts from an empty one.
    EXPECT_TRUE(world.roots().empty());
  }
}

}  // namespace
}  // namespace hush
