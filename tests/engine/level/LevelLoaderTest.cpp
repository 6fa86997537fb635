/*
 * Loads level folders into a World and checks both what a good level builds and how a bad one is
 * refused. Two small components, registered under the names the level files use, serve as probes:
 * one has fields of many kinds and logs its creation to a global list, the other throws on demand.
 * Most good cases share the "good" fixture and look at it from different sides; the bad ones are a
 * table of fixture folder and exact message. Tests of depth and links write their own folders
 * under the temp directory and remove them at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "engine/core/World.h"
#include "engine/level/Image.h"
#include "engine/level/LevelLoader.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"

using namespace hush;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(HUSH_TEST_DIR) / "fixtures";

// What a probe saw at the moment it was created. The two flags tell whether its references already
// pointed at living objects then, which a look after the load could not show.
struct CreateRecord {
  std::string path;
  std::string label;
  bool partnerSet;
  bool targetSet;
};
// Global because the loader makes the probes itself, which leaves a test no chance to hand them a
// list. Entries stand in the order of the onCreate calls.
std::vector<CreateRecord> gCreated;

// Carries a field for each kind of value that the fixtures set. The defaults, such as the label
// "unset", differ from the values the tests expect, so a field that was skipped shows up.
class TestProbe : public Component {
 public:
  int count = 0;
  float speed = 1.0f;
  float ratio = 0.5f;
  std::string label = "unset";
  bool flag = false;
  Vec3 offset{0, 0, 0};
  Ref<SceneObject> target;
  Ref<TestProbe> partner;
  std::shared_ptr<Image> icon;
  std::shared_ptr<Image> otherIcon;
  std::vector<int> numbers;
  reflect::EventList onUse;

  // Bump and SetSpeed are the operations that event lists call: one without an argument, one with
  // a number that has to be read from the file and checked.
  void Bump() { ++count; }
  void SetSpeed(float v) { speed = v; }

 protected:
  // Copies the values instead of keeping a pointer, so later changes to the probe don't alter the
  // record.
  void onCreate() override { gCreated.push_back({object().path(), label, partner.alive(), target.alive()}); }
};

// A component whose creation step fails, as faulty game code might.
class TestThrower : public Component {
 public:
  bool explode = false;

 protected:
  // Throws just when the level file sets the field. The text "boom" has to come back in the load
  // error that the throws_on_create row expects.
  void onCreate() override {
    if (explode) throw std::runtime_error("boom");
  }
};

}  // namespace

HUSH_REGISTER_TYPES(registerLevelLoaderTestTypes) {
  registry.component<TestThrower>("TestThrower").field("explode", &TestThrower::explode);
  // These names are the keys a level file writes. ratio is registered with the range 0 to 1, so a
  // value of 1.5 is refused although a float could hold it.
  registry.component<TestProbe>("TestProbe")
      .field("count", &TestProbe::count)
      .field("speed", &TestProbe::speed)
      .field("ratio", &TestProbe::ratio, 0.0f, 1.0f)
      .field("label", &TestProbe::label)
      .field("flag", &TestProbe::flag)
      .field("offset", &TestProbe::offset)
      .field("target", &TestProbe::target)
      .field("partner", &TestProbe::partner)
      .field("icon", &TestProbe::icon)
      .field("otherIcon", &TestProbe::otherIcon)
      .field("numbers", &TestProbe::numbers)
      .field("onUse", &TestProbe::onUse)
      .op("Bump", &TestProbe::Bump)
      .op("SetSpeed", &TestProbe::SetSpeed);
}

namespace {

class LevelLoaderTest : public ::testing::Test {
 protected:
  // The list outlives a single test. Records left from an earlier one would shift the order and
  // the index 0 that the creation test relies on.
  void SetUp() override { gCreated.clear(); }

  LevelLoadResult loadGood() {
    LevelLoadResult r = LevelLoader::load(world, kFixtures / "good");
    // An EXPECT, since the fatal ASSERT macros work only in functions that return void. A test
    // therefore runs on after a failed load, with the reason already printed.
    EXPECT_TRUE(r.ok) << r.error;
    return r;
  }
  // Finds a probe by object path. The index picks among several on one object, as on Drawer B,
  // which has one from the template and one added by the level. An index past the end makes at()
  // throw, which fails the test.
  TestProbe& probe(const char* path, std::size_t index = 0) {
    SceneObject* o = world.find(path);
    EXPECT_NE(o, nullptr) << path;
    auto all = o->getComponents<TestProbe>();
    EXPECT_LT(index, all.size()) << path;
    return *all.at(index);
  }
  // Compares with a small tolerance, because directions derived from rotations are rarely exact.
  static void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  }

  World world;
};

TEST_F(LevelLoaderTest, GoodLevelBuildsTheObjectTreeWithPlacementAndFlags) {
  LevelLoadResult r = loadGood();
  ASSERT_EQ(r.roots.size(), 1u);
  SceneObject& house = *r.roots[0];
  EXPECT_EQ(house.name(), "House");
  EXPECT_EQ(house.tag(), "Building");
  EXPECT_EQ(house.layer(), 3);
  ASSERT_EQ(house.childCount(), 6u);
  EXPECT_EQ(house.child(5)->name(), "Lamp");  // an instance without a name takes the template root's

  SceneObject& player = *world.find("/House/Player");
  EXPECT_EQ(player.tag(), "Player");
  expectNear(player.transform().position(), {1, 2, 3});
  expectNear(player.transform().localScale(), {2, 2, 2});
  // +90 about Y turns forward (+Z) to the right (+X).
  expectNear(player.transform().forward(), {1, 0, 0});

  SceneObject& hidden = *world.find("/House/Hidden");
  EXPECT_FALSE(hidden.activeSelf());
  EXPECT_FALSE(hidden.activeInScene());
  // An inactive object and a disabled component are different things: the probe on the inactive
  // Hidden is not created at all, while Enemy's probe is created although it is disabled.
  EXPECT_FALSE(probe("/House/Hidden").created());
  EXPECT_FALSE(probe("/House/Enemy").enabled());
  EXPECT_TRUE(probe("/House/Enemy").created());
}

TEST_F(LevelLoaderTest, FieldsOfEveryKindAreReadByTheirRegisteredNames) {
  loadGood();
  TestProbe& p = probe("/House/Player");
  // None of the values checked here is the default of its field: count starts at 0 and speed at 1,
  // for example. A name that failed to reach its field would leave the default behind.
  EXPECT_EQ(p.count, 4);
  EXPECT_FLOAT_EQ(p.speed, 2.5f);
  EXPECT_EQ(p.label, "hero");
  EXPECT_TRUE(p.flag);
  expectNear(p.offset, {1, 0, 0});
  // The whole list is compared, so its length and order count as well as its numbers.
  EXPECT_EQ(p.numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_TRUE(p.icon);
  EXPECT_EQ(p.icon->width(), 2);
  // Two paths to one file load it once.
  EXPECT_EQ(p.icon, p.otherIcon);
}

TEST_F(LevelLoaderTest, ReferencesResolveForwardBackwardAndRelative) {
  loadGood();
  TestProbe& player = probe("/House/Player");
  TestProbe& enemy = probe("/House/Enemy");
  // Player and Enemy refer to each other, so no order of building could satisfy both at once.
  // References have to be resolved when the objects of the level exist.
  EXPECT_EQ(player.target.get(), world.find("/House/Enemy"));  // defined after the player
  EXPECT_EQ(player.partner.get(), &enemy);                     // "../Enemy"
  EXPECT_EQ(enemy.partner.get(), &player);                     // defined before the enemy
}

TEST_F(LevelLoaderTest, EventListsCallOperationsOnTheirTargets) {
  loadGood();
  TestProbe& enemy = probe("/House/Enemy");
  // The one list of Player calls both operations on Enemy and activates Hidden. Enemy's probe is
  // disabled, which does not keep its operations from being called.
  probe("/House/Player").onUse.invoke();
  EXPECT_EQ(enemy.count, 1);
  EXPECT_FLOAT_EQ(enemy.speed, 7.5f);
  EXPECT_TRUE(world.find("/House/Hidden")->activeInScene());
}

TEST_F(LevelLoaderTest, CreationStepsRunInTreeOrderAfterEveryFieldIsRead) {
  loadGood();
  std::vector<std::string> order;
  for (const auto& c : gCreated) order.push_back(c.path);
  // Hidden is inactive; Drawer B's handle is inactive through its override.
  EXPECT_EQ(order,
            (std::vector<std::string>{"/House/Player", "/House/Enemy", "/House/Drawer A", "/House/Drawer A/Handle",
                                      "/House/Drawer B", "/House/Drawer B", "/House/Lamp"}));
  // Player is created first, and yet its partner is alive: the objects and references of the whole
  // level are in place before the first creation step runs.
  EXPECT_TRUE(gCreated[0].partnerSet);  // the player's partner is built after it
  EXPECT_EQ(gCreated[0].label, "hero");
}

TEST_F(LevelLoaderTest, TemplateInstancesTakeOverridesAndReferToTheirOwnParts) {
  loadGood();
  SceneObject& a = *world.find("/House/Drawer A");
  SceneObject& b = *world.find("/House/Drawer B");
  EXPECT_EQ(a.tag(), "Drawer");
  // Both drawers come from one template, and each instance sets its own place.
  expectNear(a.transform().position(), {5, 0, 0});
  expectNear(b.transform().position(), {6, 0, 0});
  // Forward is +Z without rotation, so this means that Drawer B is turned halfway round about Y.
  expectNear(b.transform().forward(), {0, 0, -1});

  // "~/Handle" in the template points at each instance's own handle.
  TestProbe& pa = probe("/House/Drawer A");
  TestProbe& pb = probe("/House/Drawer B");
  EXPECT_EQ(pa.target.get(), a.findChild("Handle"));
  EXPECT_EQ(pb.target.get(), b.findChild("Handle"));
  // Seen from a part inside the template, the root of the instance is the drawer itself, so the
  // handle points back at its own drawer and not at the other one.
  EXPECT_EQ(probe("/House/Drawer A/Handle").target.get(), &a);
  // References are not confined to the instance: this one leads out to an object of the level.
  EXPECT_EQ(pa.partner.get(), &probe("/House/Player"));

  // Overridden fields replace the template's; the others keep it.
  EXPECT_FLOAT_EQ(pa.speed, 1.5f);
  // Drawer B overrides speed, but its label still has the template's value, so an override changes
  // single fields and does not replace the component.
  EXPECT_FLOAT_EQ(pb.speed, 9.0f);
  EXPECT_EQ(pb.label, "drawer");

  SceneObject& handleB = *b.findChild("Handle");
  EXPECT_FALSE(handleB.activeSelf());
  // Drawer A's handle keeps the template's state and position. The overrides for B must touch B's
  // copy alone and not the template that both are made from.
  EXPECT_TRUE(a.findChild("Handle")->activeSelf());
  expectNear(handleB.transform().localPosition(), {0, 1, 0});
  expectNear(a.findChild("Handle")->transform().localPosition(), {0, 0.5f, 0.2f});
  EXPECT_FALSE(probe("/House/Drawer B/Handle").enabled());

  // Added children and components come after the template's own.
  ASSERT_EQ(b.childCount(), 2u);
  EXPECT_EQ(b.child(1)->name(), "Label");
  EXPECT_EQ(a.childCount(), 1u);
  // Index 1 is the probe that the level adds to Drawer B, after the one from the template.
  TestProbe& extra = probe("/House/Drawer B", 1);
  EXPECT_EQ(extra.label, "extra");
  // The added component can refer to a part that the template supplied, here the handle of the
  // same drawer.
  EXPECT_EQ(extra.target.get(), &handleB);

  // An inline template works the same way.
  EXPECT_EQ(probe("/House/Lamp").target.get(), world.find("/House/Lamp/Bulb"));
}

// Two cabinets come from one template that itself places a knob template. Both sides must give the
// same wiring within their own copy, while their overrides differ.
TEST_F(LevelLoaderTest, NestedTemplatesKeepTheirOwnScopeAndOuterOverridesWin) {
  ASSERT_TRUE(LevelLoader::load(world, kFixtures / "nested_templates").ok);
  for (const char* side : {"/Kitchen/Left", "/Kitchen/Right"}) {
    const std::string root = side;
    TestProbe& cabinet = probe(side);
    // The string built here lives until the end of the statement, which is long enough, as probe
    // uses the path only during the call.
    TestProbe& knob = probe((root + "/Door/Knob").c_str());
    SceneObject* tip = world.find(root + "/Door/Knob/Tip");
    EXPECT_EQ(cabinet.target.get(), tip) << side;  // reaches into the inner instance
    EXPECT_EQ(knob.target.get(), tip) << side;     // "~" of the inner template is the knob
    // The reverse direction: a part of the inner instance refers to the cabinet that surrounds it.
    EXPECT_EQ(knob.partner.get(), &cabinet) << side;
    EXPECT_EQ(knob.label, "knob");
  }
  // Overrides apply from the inside out. The cabinet template sets the knob's count to 1 on both
  // sides; the level then sets it to 2 on the right, and the outermost value stays.
  EXPECT_EQ(probe("/Kitchen/Left/Door/Knob").count, 1);   // the cabinet template's override
  EXPECT_EQ(probe("/Kitchen/Right/Door/Knob").count, 2);  // the level's override on top
  expectNear(world.find("/Kitchen/Right/Door/Knob/Tip")->transform().localScale(), {2, 2, 2});
  // The scale of the left tip is untouched, so an override reaching two templates deep still
  // changes one copy.
  expectNear(world.find("/Kitchen/Left/Door/Knob/Tip")->transform().localScale(), {1, 1, 1});
}

// A fixture folder and the exact text expected for it. The message begins with a file name because
// a fault can lie in a template file as well as in level.json.
struct BadLevel {
  const char* fixture;
  const char* message;  // after "<fixtures>/<fixture>/"
};

class BadLevelTest : public ::testing::TestWithParam<BadLevel> {};

// Runs once for each row of the table below. Besides the message, it checks that a failed load
// takes back what it built and leaves the world's earlier content alone.
TEST_P(BadLevelTest, IsRefusedWithOneMessageAndLeavesNothingBehind) {
  World world;
  // An object from before the load, to show that the cleanup removes what the load made and not
  // simply everything.
  SceneObject& before = world.createObject("Existing");
  const BadLevel& c = GetParam();
  const fs::path folder = kFixtures / c.fixture;
  LevelLoadResult r = LevelLoader::load(world, folder);
  EXPECT_FALSE(r.ok);
  // The full text is compared, so changing the wording of a message means changing its row too.
  EXPECT_EQ(r.error, folder.string() + "/" + c.message);
  EXPECT_EQ(r.error.find('\n'), std::string::npos);
  EXPECT_TRUE(r.roots.empty());
  ASSERT_EQ(world.roots().size(), 1u);
  // Compares addresses: it must be the same object as before, not a new one with the same name.
  EXPECT_EQ(world.roots()[0], &before);
  EXPECT_EQ(world.objectCount(), 1u);
  // A step gives anything still waiting in the world a chance to appear. The count must be 1 after
  // it as well.
  world.step(1.0f / 60.0f);
  EXPECT_EQ(world.objectCount(), 1u);
}

// The number rows sit just past what a type can hold. 1e39 fits a double but not a float, whose
// largest value is about 3.4e38, while 1e400 is too large even for a double. 4294967296 is 2^32,
// which would be 0 if cut to 32 bits, and 18446744073709551615 is 2^64 - 1, which would become -1.
// The function at the end names each test after its fixture, so a folder can appear in just one
// row, and its name may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    LevelLoader, BadLevelTest,
    ::testing::Values(
        BadLevel{"malformed_json",
                 "level.json:3:20: syntax error while parsing object key - unexpected '}'; expected string literal"},
        BadLevel{"duplicate_key", "level.json: the key 'speed' is written twice in one object"},
        BadLevel{"throws_on_create", "level.json: a component failed while the level started: boom"},
        BadLevel{"unknown_type", "level.json: /A/B: components[0]: unknown component type 'NoSuchThing'"},
        BadLevel{"unknown_field", "level.json: /A: TestProbe: the type has no field 'sped'"},
        BadLevel{"wrong_value_type", "level.json: /A: TestProbe.speed: expected a number, got the text \"fast\""},
        BadLevel{"wrong_type_in_list",
                 "level.json: /A: TestProbe.numbers[2]: expected a whole number, got the text \"three\""},
        BadLevel{"broken_reference",
                 "level.json: /A: TestProbe.target: the path '/A/Nobody' finds no object 'Nobody' in '/A'"},
        BadLevel{"broken_event_target",
                 "level.json: /A: TestProbe.onUse[0]: the path '/Gone' finds no object 'Gone' in the level's roots"},
        BadLevel{"bare_path",
                 "level.json: /A: TestProbe.target: the path 'A' must start with '/', './', '../' or '~/'"},
        BadLevel{"ambiguous_path",
                 "level.json: /A: TestProbe.target: the path './Twin' is ambiguous: 2 objects named 'Twin' in '/A'"},
        BadLevel{"missing_asset",
                 "level.json: /A: TestProbe.icon: asset 'textures/none.png' does not exist in the level folder"},
        BadLevel{"corrupt_asset",
                 "level.json: /A: TestProbe.icon: cannot load 'textures/bad.png': not a readable image (unknown image "
                 "type)"},
        BadLevel{
            "escaping_asset",
            "level.json: /A: TestProbe.icon: asset path '../good/textures/icon.png' leads outside the level folder"},
        BadLevel{"absolute_asset",
                 "level.json: /A: TestProbe.icon: asset path '/etc/hostname' must be relative to the level folder"},
        BadLevel{"unknown_object_key", "level.json: objects[0]: unknown key 'postion' in an object definition"},
        BadLevel{"bad_layer", "level.json: /A: layer: expected a layer name or a whole number from 0 to 31, got the number 40"},
        BadLevel{"unknown_template", "level.json: objects[0]: unknown template 'Wardrobe'"},
        BadLevel{"template_cycle", "level.json: /Box: children[0]: template 'Box' places itself"},
        BadLevel{"override_missing_part",
                 "level.json: /Box: overrides.Handle: the path './Handle' finds no object 'Handle' in '/Box'"},
        BadLevel{"override_missing_component",
                 "level.json: /Box: overrides.Lid: the object has no TestProbe component to override"},
        BadLevel{"error_in_template_file",
                 "templates/crate.json: /Room/Crate: TestProbe.count: expected a whole number, got the number 1.5"},
        BadLevel{"tilde_outside_template",
                 "level.json: /A: TestProbe.target: the path '~/B' starts with '~' outside a template"},
        // Numbers a field cannot hold are refused, never rounded to infinity or wrapped.
        BadLevel{"number_too_large_in_template", "templates/crate.json:2:50: the number 1e400 is too large"},
        BadLevel{"float_out_of_range",
                 "level.json: /A: TestProbe.speed: expected a number within a float's range, got the number 1e+39"},
        BadLevel{"vector_out_of_range",
                 "level.json: /A: position: expected a number within a float's range, got the number -1e+39 at [1]"},
        BadLevel{"int_out_of_range",
                 "level.json: /A: TestProbe.count: expected a whole number that fits the field, got the number "
                 "4294967296"},
        BadLevel{"int_wraps_negative",
                 "level.json: /A: TestProbe.count: expected a whole number that fits the field, got the number "
                 "18446744073709551615"},
        BadLevel{"outside_declared_range",
                 "level.json: /A: TestProbe.ratio: expected a number from 0 to 1, got the number 1.5"},
        BadLevel{"event_argument_out_of_range",
                 "level.json: /A: TestProbe.onUse[0]: expected a number within a float's range, got the number "
                 "1e+39"},
        // Control characters from the file are written out, keeping the message on one line.
        BadLevel{"newline_in_value", "level.json: /A: components[0]: unknown component type 'No\\nSuch\\x00Type'"},
        BadLevel{"override_index_too_large",
                 "level.json: /Box: overrides..: the object has no component "
                 "TestProbe[99999999999999999999999] to override"},
        BadLevel{"template_name_not_text", "templates/crate.json: \"name\" expects a non-empty text, got the number 7"},
        BadLevel{
            "template_bomb",
            "level.json: /Bomb/N/N/N/N/N/N/N/N/N/N/N: children[3]: the level has more than 250000 objects (template "
            "copies included)"}),
    [](const ::testing::TestParamInfo<BadLevel>& p) { return std::string(p.param.fixture); });

// A level folder of objects nested `depth` deep, each named "A".
fs::path writeNestedLevel(int depth) {
  // The process id and the depth in the name keep parallel runs and different depths out of each
  // other's folders.
  const fs::path dir =
      fs::temp_directory_path() / ("hush_level_nested_" + std::to_string(::getpid()) + "_" + std::to_string(depth));
  fs::create_directories(dir);
  std::string text = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) text += R"({"name": "A", "children": [)";
  // Closes the objects again, and the last "]}" below closes the outer list and the file. Depth 2
  // gives {"objects": [{"name": "A", "children": [{"name": "A", "children": []}]}]}.
  for (int i = 0; i < depth; ++i) text += "]}";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the caller loads it.
  std::ofstream(dir / "level.json") << text << "]}";
  return dir;
}

// Every walk of the tree recurses, so a tree deeper than the documented
// limit is refused while it is read, before any walk can overflow the stack.
TEST(LevelLoaderLimits, ObjectsNestedPastTheDepthLimitAreRefused) {
  // Taken from the loader's own defaults, so the test follows when the limit changes.
  const int limit = LevelLimits{}.maxDepth;
  // The deepest level allowed, the first one refused, and one so deep that reading it to the end
  // before checking would put the stack to the test.
  for (int depth : {limit, limit + 1, 10'000}) {
    const fs::path dir = writeNestedLevel(depth);
    World world;
    LevelLoadResult r = LevelLoader::load(world, dir);
    if (depth <= limit) {
      EXPECT_TRUE(r.ok) << r.error;
      // Each nesting step adds one object, so the object count equals the depth.
      EXPECT_EQ(world.objectCount(), static_cast<std::size_t>(depth));
    } else {
      std::string parent;
      // The message names the last object that was still allowed, which is "/A" repeated limit
      // times, and its first child as the one too deep. It is the same for limit + 1 and for
      // 10'000, as reading stops at the first object past the limit.
      for (int i = 0; i < limit; ++i) parent += "/A";
      EXPECT_EQ(r.error, (dir / "level.json").string() + ": " + parent + ": children[0]: objects nest deeper than " +
                             std::to_string(limit) + " levels");
      EXPECT_EQ(world.objectCount(), 0u);
    }
    fs::remove_all(dir);
  }
}

TEST(LevelLoaderFolders, SymbolicLinkOutOfTheLevelFolderIsRefused) {
  const fs::path root = fs::temp_directory_path() / ("hush_level_link_" + std::to_string(::getpid()));
  // Clears what an aborted run with the same process id may have left. copy_file and
  // create_symlink fail when their target already exists.
  fs::remove_all(root);
  fs::create_directories(root / "level");
  // A readable image, so the place it lies in is the one reason to refuse it.
  fs::copy_file(kFixtures / "good/textures/icon.png", root / "outside.png");
  // The level asks for plain "icon.png", a path with no "..", so a check of the text alone would
  // find nothing wrong. The link has to be followed to see where it ends.
  fs::create_symlink(root / "outside.png", root / "level/icon.png");
  fs::create_directories(root / "level/inner");
  fs::copy_file(kFixtures / "good/textures/icon.png", root / "level/inner/real.png");
  // A relative link target counts from the folder of the link, so this leads to
  // level/inner/real.png, inside the level folder.
  fs::create_symlink("inner/real.png", root / "level/inside.png");
  // Rewrites the level file so that its one probe asks for the given icon. Opening the stream
  // empties the old file, and the end of the statement closes it.
  auto write = [&](const char* field) {
    std::ofstream(root / "level/level.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "icon": ")" << field << R"("}]}]})";
  };

  World world;
  write("icon.png");
  LevelLoadResult r = LevelLoader::load(world, root / "level");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, (root / "level/level.json").string() +
                         ": /A: TestProbe.icon: asset path 'icon.png' leads outside the level folder (through a link)");
  // Nothing remains of the refused load, so the second load can use the same world.
  EXPECT_EQ(world.objectCount(), 0u);

  // A link that stays inside the folder is fine.
  write("inside.png");
  r = LevelLoader::load(world, root / "level");
  EXPECT_TRUE(r.ok) << r.error;
  fs::remove_all(root);
}

TEST(LevelLoaderFolders, MissingFolderOrLevelFileIsRefused) {
  World world;
  LevelLoadResult r = LevelLoader::load(world, kFixtures / "no_such_level");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, (kFixtures / "no_such_level").string() + ": no such level folder");
  // This folder exists but has no level.json, and so the message names the missing file and not
  // the folder.
  r = LevelLoader::load(world, kFixtures / "good/templates");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, (kFixtures / "good/templates/level.json").string() + ": no such file");
}

TEST(LevelLoaderFolders, LevelLoadsTwiceIntoOneWorldSideBySide) {
  World world;
  ASSERT_TRUE(LevelLoader::load(world, kFixtures / "good").ok);
  // Measured after the first load instead of being written as a number, so the test holds when the
  // fixture gains or loses objects.
  const std::size_t once = world.objectCount();
  ASSERT_TRUE(LevelLoader::load(world, kFixtures / "good").ok);
  // The second load adds a complete copy. It neither replaces the first House nor fails because a
  // root with that name is already there.
  EXPECT_EQ(world.objectCount(), 2 * once);
}

}  // namespace
