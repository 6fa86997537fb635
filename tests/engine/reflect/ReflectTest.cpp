/*
 * Registers a small component hierarchy, an enum and a record with the type registry, then drives
 * them through it. JSON goes in by field name, and the tests check the resulting members, the
 * exact text of refusals, the calls made by event lists and the copies made by instantiate. The
 * fixture puts a Widget on each of two objects, A and B, so that references and calls written into
 * one have a target in the other.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"

using namespace hush;
using namespace hush::reflect;

namespace {

struct Line {
  std::string Key;
  float delay = 0;
  Ref<SceneObject> speaker;
};

enum class Mode { Calm, Alert };

}  // namespace

// Line and Mode live in the unnamed namespace, which is closed before these macros and reopened
// after them; their names stay visible at file scope.
HUSH_REFLECT_RECORD(Line)
HUSH_REFLECT_ENUM(Mode, {"Calm", Mode::Calm}, {"Alert", Mode::Alert})

namespace {

class Base : public Component {
 public:
  int baseValue = 1;
  // Shows that an event list reached this object. It is not registered as a field, so JSON cannot
  // set it.
  int calls = 0;
  void Ping() { ++calls; }
};

class Widget : public Base {
 public:
  float speed = 2.5f;
  std::string title = "none";
  Vec3 offset{0, 0, 0};
  Quat facing{1, 0, 0, 0};
  Color tint;
  Mode mode = Mode::Calm;
  std::vector<Line> lines;
  Ref<SceneObject> target;
  Ref<Widget> partner;
  EventList onUse;
  // SetSpeed stores its argument here and leaves speed alone, so an operation called by an event
  // list cannot be mistaken for a field that was read.
  float lastArg = 0;
  void SetSpeed(float v) { lastArg = v; }
};

// Resolves object paths in a test world; no assets.
class TestContext : public ReadContext {
 public:
  explicit TestContext(World& w) : world_(w) {}
  // Returns a reference, so a missing object has to be an exception; errorOf hands its message on
  // to the tests.
  SceneObject& resolveObject(const std::string& path) override {
    if (SceneObject* o = world_.find(path)) return *o;
    throw LoadError("no object at '" + path + "'");
  }
  std::shared_ptr<void> loadAsset(std::type_index, const std::string& path) override {
    throw LoadError("no asset '" + path + "'");
  }
  World& world() override { return world_; }

 private:
  World& world_;
};

}  // namespace

// The strings given here, not the C++ names, are what JSON and error messages use, as in
// "TestWidget.SetSpeed".
HUSH_REGISTER_TYPES(registerReflectTestTypes) {
  registry.component<Base>("TestBase").field("baseValue", &Base::baseValue).op("Ping", &Base::Ping);
  // Naming Base as the parent lets a lookup on a Widget's type find baseValue. The two numbers
  // after speed are its range, which hasRange reports.
  registry.component<Widget, Base>("TestWidget")
      .field("speed", &Widget::speed, 0.0f, 10.0f)
      .field("title", &Widget::title)
      .field("offset", &Widget::offset)
      .field("facing", &Widget::facing)
      .field("tint", &Widget::tint)
      .field("mode", &Widget::mode)
      .field("lines", &Widget::lines)
      .field("target", &Widget::target)
      .field("partner", &Widget::partner)
      .field("onUse", &Widget::onUse)
      .op("SetSpeed", &Widget::SetSpeed);
  record<Line>("Line").field("Key", &Line::Key).field("delay", &Line::delay).field("speaker", &Line::speaker);
}

namespace {

class ReflectTest : public ::testing::Test {
 protected:
  // Members are initialised from top to bottom: the world must exist before ctx refers to it, and
  // the objects before their Widgets are added.
  World world;
  TestContext ctx{world};
  TypeRegistry& reg = TypeRegistry::global();
  SceneObject& a = world.createObject("A");
  SceneObject& b = world.createObject("B");
  Widget& wa = a.addComponent<Widget>();
  Widget& wb = b.addComponent<Widget>();

  void set(Component& c, const std::string& field, const Json& value) {
    // ASSERT_NE leaves only this helper, so after an unknown field the calling test is marked
    // failed but runs on. A LoadError from read is not caught here and ends the test.
    const FieldInfo* f = reg.typeOf(c)->findField(field);
    ASSERT_NE(f, nullptr) << field;
    f->read(&c, value, ctx);
  }
  // Gives the refusal's message, or an empty string if the value was accepted. The field must be a
  // registered one, since the lookup's result is used at once.
  std::string errorOf(const std::string& field, const Json& value) {
    try {
      // The cast hands read a Component pointer, the same kind that set passes.
      reg.typeOf(wa)->findField(field)->read(static_cast<Component*>(&wa), value, ctx);
    } catch (const LoadError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(ReflectTest, FieldsOfEveryKindReadFromJson) {
  set(wa, "speed", 4);
  set(wa, "title", "Door");
  set(wa, "offset", Json::array({1, 2, 3}));
  set(wa, "facing", Json::array({0, 90, 0}));
  set(wa, "tint", "#FF000080");
  set(wa, "mode", "Alert");
  set(wa, "baseValue", 7);
  set(wa, "target", "/B");
  set(wa, "partner", "/B");
  set(wa, "lines", Json::parse(R"([{"Key": "Start", "delay": 0.5, "speaker": "/A"}, {"Key": "Hide"}])"));
  EXPECT_FLOAT_EQ(wa.speed, 4);
  EXPECT_EQ(wa.title, "Door");
  EXPECT_EQ(wa.offset, Vec3(1, 2, 3));
  // The three numbers are angles in degrees: 90 about Y turns forward onto +X.
  EXPECT_NEAR((wa.facing * math::kForward).x, 1.0f, 1e-5f);
  // The last two hex digits are alpha: 80 is 128, so about 0.502.
  EXPECT_NEAR(wa.tint.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(wa.mode, Mode::Alert);
  EXPECT_EQ(wa.baseValue, 7);
  EXPECT_EQ(wa.target.get(), &b);
  // The path names an object but the field refers to a component, so the Widget on B is what gets
  // stored.
  EXPECT_EQ(wa.partner.get(), &wb);
  ASSERT_EQ(wa.lines.size(), 2u);
  EXPECT_EQ(wa.lines[0].speaker.get(), &a);
  // This entry gave only its Key; fields left out of a record are no error.
  EXPECT_EQ(wa.lines[1].Key, "Hide");
  EXPECT_TRUE(reg.typeOf(wa)->findField("speed")->hasRange);
}

TEST_F(ReflectTest, WrongValuesAreRefusedWithWhatIsWrong) {
  const std::map<std::string, std::pair<Json, std::string>> cases = {
      {"speed", {"fast", "expected a number, got the text \"fast\""}},
      {"baseValue", {1.5, "expected a whole number, got the number 1.5"}},
      {"offset", {Json::array({1, 2}), "expected [x, y, z], got a list of 2"}},
      {"mode", {"Angry", "expected one of Calm, Alert, got the text \"Angry\""}},
      {"target", {"/Nowhere", "no object at '/Nowhere'"}},
      {"tint", {"red", "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got the text \"red\""}},
  };
  // Messages are compared whole, so a change of wording in the reader has to be made here too.
  for (const auto& [field, c] : cases) EXPECT_EQ(errorOf(field, c.first), c.second) << field;
  // A nested error is prefixed with where it arose: the first entry is fine, so the index is 1. A
  // misspelt key is refused, not ignored.
  EXPECT_EQ(errorOf("lines", Json::parse(R"([{"Key": "a"}, {"Kye": "b"}])")), "[1].Kye: Line has no field 'Kye'");
  EXPECT_EQ(errorOf("lines", Json::parse(R"([{"delay": "x"}])")), "[0].delay: expected a number, got the text \"x\"");
}

TEST_F(ReflectTest, ComponentReferenceNeedsThatComponentOnTheObject) {
  // The object exists, so its path resolves and the refusal comes from the missing Widget alone.
  world.createObject("Empty");
  EXPECT_EQ(errorOf("partner", "/Empty"), "object '/Empty' has no component of the field's type");
}

TEST_F(ReflectTest, EventListCallsOperationsInOrderWithArguments) {
  set(wa, "onUse",
      Json::parse(R"([{"target": "/B", "call": "TestWidget.SetSpeed", "arg": 3},
                      {"target": "/B", "call": "TestBase.Ping"},
                      {"target": "/B", "call": "SceneObject.SetActive", "arg": false}])"));
  wa.onUse.invoke();
  // One check for each entry: an operation with an argument, one inherited from Base, and one on
  // the object itself, not on a component.
  EXPECT_FLOAT_EQ(wb.lastArg, 3.0f);
  EXPECT_EQ(wb.calls, 1);
  EXPECT_FALSE(b.activeSelf());
}

TEST_F(ReflectTest, EventListErrorsNameTheEntry) {
  // Only reading happens here, never invoke: unknown types, unknown operations and missing
  // arguments are found when the list is read.
  EXPECT_EQ(errorOf("onUse", Json::parse(R"([{"target": "/B", "call": "TestWidget.Fly"}])")),
            "[0]: type 'TestWidget' has no operation 'Fly'");
  EXPECT_EQ(errorOf("onUse", Json::parse(R"([{"target": "/B", "call": "TestWidget.SetSpeed"}])")),
            "[0]: operation 'TestWidget.SetSpeed' needs an argument (a number)");
  EXPECT_EQ(errorOf("onUse", Json::parse(R"([{"target": "/B", "call": "Nope.X"}])")),
            "[0]: unknown type 'Nope' in \"Nope.X\"");
}

TEST_F(ReflectTest, EventListSkipsDestroyedTargetsWithAWarning) {
  set(wa, "onUse", Json::parse(R"([{"target": "/B", "call": "TestBase.Ping"}])"));
  world.destroy(b);
  world.step(0.1f);
  // Capturing starts after the step, so the single entry expected is the one invoke logs for the
  // lost target.
  LogCapture log;
  wa.onUse.invoke();
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, LogLevel::Warning);
}

TEST_F(ReflectTest, InstantiateCopiesFieldsAndPointsInternalReferencesAtTheCopy) {
  SceneObject& tpl = world.createObject("Template");
  SceneObject& tplChild = world.createObject("Child", &tpl);
  Widget& w = tpl.addComponent<Widget>();
  w.speed = 9;
  w.title = "copied";
  w.target = &tplChild;  // inside the template
  w.partner = &wb;       // outside the template
  set(w, "onUse", Json::parse(R"([{"target": "/Template/Child", "call": "SceneObject.SetActive", "arg": false}])"));

  SceneObject& copy = world.instantiate(tpl);
  Widget* cw = copy.getComponent<Widget>();
  ASSERT_NE(cw, nullptr);
  EXPECT_FLOAT_EQ(cw->speed, 9);
  EXPECT_EQ(cw->title, "copied");
  // The template's first child corresponds to the copy's first child, so the reference must have
  // moved there.
  EXPECT_EQ(cw->target.get(), copy.child(0));
  EXPECT_EQ(cw->partner.get(), &wb);
  cw->onUse.invoke();
  // Event targets are redirected as well: invoking the copy's list switches off the copy's child
  // and leaves the template's on.
  EXPECT_FALSE(copy.child(0)->activeSelf());
  EXPECT_TRUE(tplChild.activeSelf());
}

}  // namespace

// Does without the fixture, because its reg member asks for the global registry before a test body
// runs.
TEST(CloneSupport, AWorldBuiltInCodeCopiesRegisteredComponentsWithoutTouchingTheRegistryFirst) {
  World world;
  SceneObject& tpl = world.createObject("T");
  tpl.addComponent<Widget>().speed = 4;
  SceneObject& copy = world.instantiate(tpl);
  ASSERT_NE(copy.getComponent<Widget>(), nullptr);
  EXPECT_FLOAT_EQ(copy.getComponent<Widget>()->speed, 4);
}
