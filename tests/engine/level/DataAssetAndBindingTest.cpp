/*
 * Loads small levels from temporary folders and checks how JSON files become shared data assets,
 * event lists and components. The types registered below give the names that the JSON may use.
 * LevelFolder writes the files, LevelLoader::load fills a World from them, and the tests then look
 * up objects by path and read their TestHolder components. A second group of parameterised tests
 * loads faulty folders and compares the error text exactly.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/reflect/DataAsset.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"

using namespace hush;
namespace fs = std::filesystem;

namespace {

struct TestCard {
  std::string Name;
  int Cost = 0;
};

}  // namespace

HUSH_REFLECT_DATA_ASSET(TestCard)

namespace {

// Empty on purpose of its use here: the tests just count how many of them an object has.
class TestHelper : public Component {};

class TestHolder : public Component {
 public:
  std::shared_ptr<TestCard> card;
  reflect::EventList onUse;
  TestHolder* taken = nullptr;
  int pings = 0;

  void SetCard(std::shared_ptr<TestCard> c) { card = std::move(c); }
  void Take(TestHolder* other) { taken = other; }
  void Ping() { ++pings; }
};

// Derived from TestHolder and registered with it as base; what it adds is the requirement for a
// TestHelper.
class TestNeedy : public TestHolder {};

}  // namespace

// The strings are the names level files use: fields as JSON keys, and ops after the dot in an
// event's "call".
HUSH_REGISTER_TYPES(registerDataAssetTestTypes) {
  reflect::dataAsset<TestCard>("TestCard").field("Name", &TestCard::Name).field("Cost", &TestCard::Cost);
  registry.component<TestHelper>("TestHelper");
  registry.component<TestHolder>("TestHolder")
      .field("card", &TestHolder::card)
      .field("onUse", &TestHolder::onUse)
      .op("SetCard", &TestHolder::SetCard)
      .op("Take", &TestHolder::Take)
      .op("Ping", &TestHolder::Ping);
  registry.component<TestNeedy, TestHolder>("TestNeedy").requireComponent<TestHelper>();
}

namespace {

// A level folder of its own per test, written from a map of file texts.
class LevelFolder {
 public:
  // mkdtemp replaces the six X characters in place and creates the folder, so it needs a writable
  // string. The new name is unique, which keeps tests apart.
  explicit LevelFolder(const std::map<std::string, std::string>& files) {
    std::string pattern = (fs::temp_directory_path() / "hush_data_asset_XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    for (const auto& [name, text] : files) {
      // Names such as "cards/fire.json" need their subfolder first, as an output stream does not
      // create it.
      fs::create_directories((dir_ / name).parent_path());
      // The temporary stream closes at the end of the statement, so the text is on disk before a
      // level is loaded.
      std::ofstream(dir_ / name) << text;
    }
  }
  ~LevelFolder() { fs::remove_all(dir_); }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

// Both holders on A name the same file, the second by a roundabout path. In a call,
// "TestHolder[1]" is the second holder and plain "TestHolder" the first. An argument may be an
// asset path, an object with a component index, or just an object path, which stands for its first
// TestHolder.
const char* kTwoHolders = R"({"objects": [
  {"name": "A", "components": [{"type": "TestHolder", "card": "cards/fire.json"},
                               {"type": "TestHolder", "card": "./cards/../cards/fire.json"}]},
  {"name": "B", "components": [{"type": "TestHolder", "onUse": [
      {"target": "/A", "call": "TestHolder[1].Ping"},
      {"target": "/A", "call": "TestHolder.SetCard", "arg": "cards/ice.json"},
      {"target": "/A", "call": "TestHolder[1].Take", "arg": {"object": "/A", "component": 1}},
      {"target": "/A", "call": "TestHolder.Take", "arg": "/B"}]}]}]})";

const char* kFire = R"({"type": "TestCard", "Name": "آتش", "Cost": 3})";
const char* kIce = R"({"type": "TestCard", "Name": "یخ"})";

}  // namespace

TEST(DataAssetTest, AFileReferencedTwiceIsReadOnceAndShared) {
  LevelFolder folder({{"level.json", kTwoHolders}, {"cards/fire.json", kFire}, {"cards/ice.json", kIce}});
  World world;
  LevelLoadResult r = LevelLoader::load(world, folder.path());
  ASSERT_TRUE(r.ok) << r.error;
  auto holders = world.find("/A")->getComponents<TestHolder>();
  ASSERT_EQ(holders.size(), 2u);
  ASSERT_TRUE(holders[0]->card);
  // Compares pointers, not contents: both spellings of the path have to lead to one asset in
  // memory.
  EXPECT_EQ(holders[0]->card, holders[1]->card);
  EXPECT_EQ(holders[0]->card->Name, "آتش");
  EXPECT_EQ(holders[0]->card->Cost, 3);
}

TEST(DataAssetTest, EventListsPickAmongComponentsAndPassComponentsAndAssets) {
  LevelFolder folder({{"level.json", kTwoHolders}, {"cards/fire.json", kFire}, {"cards/ice.json", kIce}});
  World world;
  LevelLoadResult r = LevelLoader::load(world, folder.path());
  ASSERT_TRUE(r.ok) << r.error;
  auto a = world.find("/A")->getComponents<TestHolder>();
  TestHolder* b = world.find("/B")->getComponent<TestHolder>();
  // Runs the four calls of B's list: Ping on A's second holder, the ice card into the first, the
  // second holder given to itself, and B's holder given to the first.
  b->onUse.invoke();
  EXPECT_EQ(a[0]->pings, 0);
  EXPECT_EQ(a[1]->pings, 1);
  ASSERT_TRUE(a[0]->card);
  EXPECT_EQ(a[0]->card->Name, "یخ");
  EXPECT_EQ(a[1]->card->Name, "آتش");  // only the first holder's card was replaced
  EXPECT_EQ(a[1]->taken, a[1]);
  EXPECT_EQ(a[0]->taken, b);
}

// Bare has two TestNeedy components but gets one TestHelper, which serves both. Kept already has
// its own and gets none, so a single log line is expected over the whole level.
TEST(DataAssetTest, ARequiredComponentIsAddedOnceWithALogLine) {
  LevelFolder folder(std::map<std::string, std::string>{{"level.json", R"({"objects": [
      {"name": "Bare", "components": [{"type": "TestNeedy"}, {"type": "TestNeedy"}]},
      {"name": "Kept", "components": [{"type": "TestHelper"}, {"type": "TestNeedy"}]}]})"}});
  World world;
  LogCapture log;
  LevelLoadResult r = LevelLoader::load(world, folder.path());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(world.find("/Bare")->getComponents<TestHelper>().size(), 1u);
  EXPECT_EQ(world.find("/Kept")->getComponents<TestHelper>().size(), 1u);
  EXPECT_TRUE(log.contains(LogLevel::Info, "Level: added TestHelper to /Bare, which TestNeedy requires"));
  int added = 0;
  // rfind at position 0 tests whether the text starts with the phrase; the bool adds 1 for a
  // match.
  for (const LogEntry& e : log.entries()) added += e.text.rfind("Level: added", 0) == 0;
  EXPECT_EQ(added, 1);
}

struct BadCase {
  const char* name;
  std::map<std::string, std::string> files;
  // The temporary folder has a different name on each run, so the expected text starts right after
  // it.
  std::string message;  // after the folder
};

class BadDataAssetTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadDataAssetTest, IsRefusedWithTheFileAndWhatIsWrong) {
  LevelFolder folder(GetParam().files);
  World world;
  LevelLoadResult r = LevelLoader::load(world, folder.path());
  EXPECT_FALSE(r.ok);
  // Cuts the folder off the front of the error. The min keeps substr from throwing when the error
  // is shorter than the folder's path.
  EXPECT_EQ(r.error.substr(std::min(r.error.size(), folder.path().string().size())), GetParam().message) << r.error;
  // A refused level leaves no objects behind, not even A, whose entry came before the fault.
  EXPECT_EQ(world.objectCount(), 0u);
}

// The argument goes in as raw JSON, so callers bring their own quotes, as in "\"c.json\"".
std::string holderWith(const std::string& card) {
  return R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "card": )" + card + "}]}]}";
}

// Faults inside an asset are reported against c.json, and faults in how it is referenced against
// level.json with the object and field. In the Syntax case the brace is the third character of the
// second line, hence 2:3. The lambda at the end uses the case's name as the test's name, so it has
// to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, BadDataAssetTest,
    ::testing::Values(
        BadCase{"WrongType",
                {{"level.json", holderWith("\"c.json\"")}, {"c.json", R"({"type": "TestHolder", "Name": "x"})"}},
                "/c.json: expected a TestCard file, this one holds a TestHolder"},
        BadCase{"NoType",
                {{"level.json", holderWith("\"c.json\"")}, {"c.json", R"({"Name": "x"})"}},
                "/c.json: a data asset file needs a \"type\" (here \"TestCard\")"},
        BadCase{"UnknownField",
                {{"level.json", holderWith("\"c.json\"")}, {"c.json", R"({"type": "TestCard", "Colour": 1})"}},
                "/c.json: Colour: TestCard has no field 'Colour'"},
        BadCase{"WrongValue",
                {{"level.json", holderWith("\"c.json\"")}, {"c.json", R"({"type": "TestCard", "Cost": "two"})"}},
                "/c.json: Cost: expected a whole number, got the text \"two\""},
        BadCase{"Syntax",
                {{"level.json", holderWith("\"c.json\"")}, {"c.json", "{\"type\": \"TestCard\",\n  }"}},
                "/c.json:2:3: syntax error while parsing object key - unexpected '}'; expected string literal"},
        BadCase{"Missing",
                {{"level.json", holderWith("\"nope.json\"")}},
                "/level.json: /A: TestHolder.card: asset 'nope.json' does not exist in the level folder"},
        BadCase{"Outside",
                {{"level.json", holderWith("\"../c.json\"")}},
                "/level.json: /A: TestHolder.card: asset path '../c.json' leads outside the level folder"},
        BadCase{"NoSuchComponentToPick",
                {{"level.json",
                  R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "onUse": [
                       {"target": "/A", "call": "TestHolder[1].Ping"}]}]}]})"}},
                "/level.json: /A: TestHolder.onUse[0]: object '/A' has no component TestHolder[1]"},
        BadCase{"ComponentArgumentMissing",
                {{"level.json",
                  R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "onUse": [
                       {"target": "/A", "call": "TestHolder.Take", "arg": "/B"}]}]}, {"name": "B"}]})"}},
                "/level.json: /A: TestHolder.onUse[0]: object '/B' has no TestHolder component for the argument"}),
    [](const ::testing::TestParamInfo<BadCase>& p) { return p.param.name; });
