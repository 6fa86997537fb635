/*
 * Drives a headless UI world with touches and mouse input and checks which element is found under
 * a point and which events, clicks and joystick axes result. Input only waits in a queue until
 * w.step() runs a frame, so a press and its release are normally given separate steps. Button
 * handlers run one frame after the click, so another step must follow before their effects are
 * read. PointerProbe and ClickOnly sit on scene objects and record what reaches them, and joined()
 * turns the probe's record into one string that pins both the events and their order. Points are
 * screen pixels from the bottom left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestWorld.h"
#include "engine/reflect/EventList.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiGroup.h"

using namespace hush;
using namespace hush::ui;
using hush::ui::testing::UiTestWorld;
using Type = InputEvent::Type;

namespace {

// Notes every pointer event it takes, as "kind:pointer".
class PointerProbe : public Component,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public DragHandler {
 public:
  std::vector<std::string> events;
  Vec2 lastDragPosition{0, 0};
  void onPointerDown(const PointerEvent& e) override { note("down", e); }
  void onPointerUp(const PointerEvent& e) override { note("up", e); }
  void onPointerClick(const PointerEvent& e) override { note("click", e); }
  void onDragStart(const PointerEvent& e) override { note("dragstart", e); }
  void onDrag(const PointerEvent& e) override {
    note("drag", e);
    lastDragPosition = e.position;
  }
  void onDragEnd(const PointerEvent& e) override { note("dragend", e); }

 private:
  // The pointer id is part of the entry, so a test can tell fingers apart; the mouse shows up as
  // -1.
  void note(const char* kind, const PointerEvent& e) {
    events.push_back(std::string(kind) + ":" + std::to_string(e.pointerId));
  }
};

// Takes clicks but neither presses nor drags, so those pass on to a parent that handles them.
class ClickOnly : public Component, public PointerClickHandler {
 public:
  int clicks = 0;
  void onPointerClick(const PointerEvent&) override { ++clicks; }
};

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& e : v) s += (s.empty() ? "" : " ") + e;
  return s;
}

}  // namespace

TEST(UiEventsTest, RaycastFindsTheTopmostTargetThatCatchesPointers) {
  UiTestWorld w;
  // Back covers 100 to 300 on both axes and Front 150 to 250, so (160, 160) lies in both and (110,
  // 110) in Back alone.
  UiImage& back = w.image("Back", 100, 100, 200, 200);
  UiImage& front = w.image("Front", 150, 150, 100, 100);
  EXPECT_EQ(w.ui.raycast(w.world, {160, 160}), &front);  // the later sibling draws on top
  EXPECT_EQ(w.ui.raycast(w.world, {110, 110}), &back);
  EXPECT_EQ(w.ui.raycast(w.world, {300, 300}), &back);  // edges count
  EXPECT_EQ(w.ui.raycast(w.world, {301, 300}), nullptr);

  front.raycastTarget = false;
  EXPECT_EQ(w.ui.raycast(w.world, {160, 160}), &back);
  front.raycastTarget = true;

  // The group stays on Front for the rest of the test, so from here on a point over both images
  // can only reach Back.
  front.object().addComponent<UiGroup>().blocksRaycasts = false;
  EXPECT_EQ(w.ui.raycast(w.world, {160, 160}), &back);

  back.object().setActive(false);
  EXPECT_EQ(w.ui.raycast(w.world, {160, 160}), nullptr);  // the child went with it
  back.object().setActive(true);

  // A canvas with a higher sort order is above everything of the first.
  SceneObject& overlay = w.makeCanvas("Overlay", {1280, 720}, 5);
  UiImage& top = w.image("Top", 0, 0, 400, 400, &overlay);
  EXPECT_EQ(w.ui.raycast(w.world, {110, 110}), &top);
  top.enabled();
  // Top covers (110, 110) as well, so Back is found again only because a disabled image is passed
  // over.
  top.setEnabled(false);
  EXPECT_EQ(w.ui.raycast(w.world, {110, 110}), &back);
}

TEST(UiEventsTest, PointerOverUiIsAnsweredPerFingerAndForTheMouse) {
  UiTestWorld w;
  w.image("Joystick area", 0, 0, 400, 300);
  w.touch(Type::TouchDown, 0, {100, 100});
  w.touch(Type::TouchDown, 1, {900, 400});
  // Both touches are still queued until this step; the queries below answer from the state it
  // leaves.
  w.step();
  EXPECT_TRUE(w.ui.isPointerOverUi(0));
  EXPECT_FALSE(w.ui.isPointerOverUi(1));
  EXPECT_FALSE(w.ui.isPointerOverUi(2));              // no such finger
  EXPECT_FALSE(w.ui.isPointerOverUi(kMousePointer));  // no mouse seen yet

  // Finger 1 slides onto the control, finger 0 off it.
  w.touch(Type::TouchMove, 0, {600, 100});
  w.touch(Type::TouchMove, 1, {200, 200});
  // A move without any button press is enough for the mouse to be tracked from then on.
  w.input.queue(InputEvent::mouseMove({50, 50}));
  w.step();
  EXPECT_FALSE(w.ui.isPointerOverUi(0));
  EXPECT_TRUE(w.ui.isPointerOverUi(1));
  EXPECT_TRUE(w.ui.isPointerOverUi(kMousePointer));
}

TEST(UiEventsTest, ButtonHandlersRunInTheFrameAfterTheClick) {
  UiTestWorld w;
  auto& button = w.image("Start btn", 100, 100, 200, 80).object().addComponent<Button>();
  std::vector<std::uint64_t> ranIn;
  // Records the frame number at the moment the handler runs, so that the delay itself can be
  // checked and not just the call.
  button.addHandler([&] { ranIn.push_back(w.world.time().frame); });

  w.touch(Type::TouchDown, 0, {150, 120});
  w.step();
  w.touch(Type::TouchUp, 0, {150, 120});
  w.step();  // the click happens in this frame
  // Read after the step, this is still the number of the frame that handled the release.
  std::uint64_t clickFrame = w.world.time().frame;
  EXPECT_TRUE(ranIn.empty());
  w.step();
  ASSERT_EQ(ranIn.size(), 1u);
  EXPECT_EQ(ranIn[0], clickFrame + 1);

  // Released off the button: no click.
  w.touch(Type::TouchDown, 0, {150, 120});
  w.step();
  w.touch(Type::TouchUp, 0, {900, 500});
  w.step();
  // The release was handled one step earlier, so a handler queued by mistake would run in this
  // one. Without it the check below would pass even if the release had counted as a click.
  w.step();
  EXPECT_EQ(ranIn.size(), 1u);
}

TEST(UiEventsTest, RemovingHandlersKeepsTheLevelDataOnes) {
  UiTestWorld w;
  auto& button = w.image("Return", 100, 100, 200, 80).object().addComponent<Button>();
  auto& group = w.world.createObject("Panel").addComponent<UiGroup>();

  // The level data's handler: Panel's UiGroup.SetAlpha(0.25).
  const auto* op = reflect::TypeRegistry::global().find("UiGroup")->findOperation("SetAlpha");
  // The operation is stored in the click list below, so the test must stop here if the lookup
  // failed.
  ASSERT_NE(op, nullptr);
  // Level data handlers go into onClick as a target, an operation and its argument, while
  // addHandler() registers code handlers that can be removed again.
  button.onClick.add({Ref<Object>(static_cast<Object*>(&group)), op, reflect::Value(0.25f), "Panel: UiGroup.SetAlpha"});

  int codeCalls = 0;
  // The two handlers add 1 and 10, so the sum shows which of them ran: 10 means the second alone,
  // 11 would mean that the removal had no effect.
  int first = button.addHandler([&] { ++codeCalls; });
  button.addHandler([&] { codeCalls += 10; });
  button.removeHandler(first);
  w.tap(0, {150, 120});
  // tap() steps twice, for the press and for the release, which is where the click happens; the
  // handlers need this third frame.
  w.step();
  EXPECT_FLOAT_EQ(group.alpha, 0.25f);
  EXPECT_EQ(codeCalls, 10);

  // Put back to 1 so that finding 0.25 again proves a second run of the level data handler.
  group.alpha = 1;
  button.removeAllHandlers();
  // The count covers handlers added from code only: it is 0 although the onClick entry is still
  // there.
  EXPECT_EQ(button.handlerCount(), 0u);
  w.tap(0, {150, 120});
  w.step();
  EXPECT_FLOAT_EQ(group.alpha, 0.25f);  // still there
  EXPECT_EQ(codeCalls, 10);

  // A handler that swaps the handlers (as the menu's start button does)
  // takes effect at the next press.
  std::string order;
  // This handler removes itself while it is running and then goes on using its captures, so the
  // button must keep it alive until it returns.
  button.addHandler([&] {
    order += "a";
    button.removeAllHandlers();
    button.addHandler([&] { order += "b"; });
  });
  button.press();
  w.step();
  button.press();
  w.step();
  // The first press gives "a" and the second "b". If the new handler already ran within the first
  // press, the result would be "abb".
  EXPECT_EQ(order, "ab");
}

TEST(UiEventsTest, ButtonIgnoresClicksWhileItOrAGroupAboveIsNotInteractable) {
  UiTestWorld w;
  // The panel is the button's parent, which puts its group above the button in the hierarchy.
  RectTransform& panel = w.rect("Lose Panel", 0, 0, 1280, 720);
  auto& group = panel.object().addComponent<UiGroup>();
  auto& button = w.image("ResetGame", 100, 100, 200, 80, &panel.object()).object().addComponent<Button>();
  int calls = 0;
  button.addHandler([&] { ++calls; });

  group.interactable = false;
  w.tap(0, {150, 120});
  w.step();
  EXPECT_EQ(calls, 0);
  // The button shows its disabled colour even though its own interactable flag is still true; the
  // group above is enough.
  EXPECT_EQ(button.getComponent<UiImage>()->stateTint, button.disabledColor);

  group.interactable = true;
  button.interactable = false;
  // The group is open again, so only the button's own flag can stop this. press() obeys it just as
  // a tap does.
  button.press();
  w.step();
  EXPECT_EQ(calls, 0);

  button.interactable = true;
  w.tap(0, {150, 120});
  w.step();
  EXPECT_EQ(calls, 1);
}

TEST(UiEventsTest, DragEventsFollowAFingerAndTheMouse) {
  UiTestWorld w;
  RectTransform& slot = w.rect("Slot", 100, 100, 80, 80);
  // The image gives the slot something for the raycast to hit; the probe then receives the events
  // as a component of the same object.
  slot.object().addComponent<UiImage>();
  auto& probe = slot.object().addComponent<PointerProbe>();

  w.touch(Type::TouchDown, 2, {120, 120});
  w.step();
  w.touch(Type::TouchMove, 2, {125, 120});  // under the threshold
  w.step();
  // Now 30 pixels across and 10 up from the press, this one move passes the threshold and yields
  // both dragstart and the first drag.
  w.touch(Type::TouchMove, 2, {150, 130});
  w.step();
  w.touch(Type::TouchMove, 2, {400, 300});  // dragged off the slot
  w.step();
  w.step();  // a still finger gives no drag event
  w.touch(Type::TouchUp, 2, {400, 300});
  w.step();
  // The slot keeps receiving the drag after the finger has left it, but the release at (400, 300)
  // is outside its 100 to 180 range, so there is no click.
  EXPECT_EQ(joined(probe.events), "down:2 dragstart:2 drag:2 drag:2 up:2 dragend:2");
  EXPECT_EQ(probe.lastDragPosition, Vec2(400, 300));

  probe.events.clear();
  w.input.queue(InputEvent::mouseMove({110, 110}));
  w.input.queue(InputEvent::mouseDown(MouseButton::Left));
  w.step();
  w.input.queue(InputEvent::mouseMove({140, 110}));
  w.step();
  w.input.queue(InputEvent::mouseUp(MouseButton::Left));  // released over the slot
  w.step();
  // Unlike the finger above, the mouse is released over the slot. The same object took the press
  // and the drag, so the click still counts, and it comes between up and dragend.
  EXPECT_EQ(joined(probe.events), "down:-1 dragstart:-1 drag:-1 up:-1 click:-1 dragend:-1");

  // A cancelled touch ends the drag without a click.
  probe.events.clear();
  w.touch(Type::TouchDown, 0, {120, 120});
  w.step();
  w.touch(Type::TouchMove, 0, {160, 120});
  w.step();
  // (160, 120) is still over the slot, so a normal release here would have clicked; only the
  // cancel prevents it.
  w.touch(Type::TouchCancel, 0, {160, 120});
  w.step();
  EXPECT_EQ(joined(probe.events), "down:0 dragstart:0 drag:0 up:0 dragend:0");
}

TEST(UiEventsTest, EventsGoToTheNearestParentThatTakesThemAndADragElsewhereCancelsTheClick) {
  UiTestWorld w;
  RectTransform& list = w.rect("List", 0, 0, 600, 600);
  // The list has no image of its own, so what it receives comes up from the item that was hit.
  auto& dragger = list.object().addComponent<PointerProbe>();
  RectTransform& item = w.rect("Item", 100, 100, 100, 100, &list.object());
  item.object().addComponent<UiImage>();
  auto& clicks = item.object().addComponent<ClickOnly>();

  w.tap(1, {150, 150});
  EXPECT_EQ(clicks.clicks, 1);
  EXPECT_EQ(joined(dragger.events), "down:1 up:1");  // down and up bubble to the list

  dragger.events.clear();
  w.touch(Type::TouchDown, 1, {150, 150});
  w.step();
  // 30 pixels is enough to start a drag. The item does not handle drags, so the list takes it, and
  // the item loses its click although the finger is lifted over it.
  w.touch(Type::TouchMove, 1, {150, 180});
  w.step();
  w.touch(Type::TouchUp, 1, {150, 180});
  w.step();
  EXPECT_EQ(clicks.clicks, 1);  // the list took the drag
  EXPECT_EQ(joined(dragger.events), "down:1 dragstart:1 drag:1 up:1 dragend:1");
}

TEST(UiEventsTest, FloatingJoystickAppearsUnderTheFingerAndGivesClampedAxes) {
  UiTestWorld w;
  RectTransform& area = w.rect("Joystick", 0, 0, 640, 720);
  area.object().addComponent<UiImage>().color = {1, 1, 1, 0};  // invisible, still catches touches
  auto& stick = area.object().addComponent<FloatingJoystick>();
  stick.touchOnly = false;  // the test world sends touches without the touch mode
  RectTransform& bg = w.rect("Background", 100, 100, 200, 200, &area.object());
  // With the pivot in the middle, the background's position is its centre, which can then be
  // compared directly with the touch point.
  bg.pivot = {0.5f, 0.5f};
  bg.object().addComponent<UiImage>();
  // Built without rect(), which would anchor it to the bottom left corner. With the default
  // anchors, an anchored position of (0, 0) is the centre of the background.
  SceneObject& h = w.world.createObject("Handle", &bg.object());
  auto& handle = h.addComponent<RectTransform>();
  handle.sizeDelta = {60, 60};
  stick.background = &bg;
  stick.handle = &handle;
  stick.deadZone = 0.2f;
  // One frame without a touch lets the joystick hide its background.
  w.step();
  EXPECT_FALSE(bg.object().activeSelf());

  w.touch(Type::TouchDown, 4, {300, 400});
  w.step();
  EXPECT_TRUE(bg.object().activeInScene());
  EXPECT_EQ(Vec2(bg.transform().position()), Vec2(300, 400));  // floating origin
  EXPECT_EQ(stick.direction(), Vec2(0, 0));

  struct Case {
    Vec2 finger;
    Vec2 axes;
  };
  // The origin is the touch at (300, 400) and the radius is 100, half the background's width. An
  // offset of 50 gives 0.5, so values past the dead zone are not rescaled. An offset of (100, 100)
  // has length 141 and is shortened to 1, which gives 0.7071 on each axis.
  const Case cases[] = {
      {{315, 400}, {0, 0}},  // 0.15 of the radius: dead zone
      {{350, 400}, {0.5f, 0}},
      {{300, 300}, {0, -1}},
      {{600, 400}, {1, 0}},              // far outside: clamped
      {{400, 500}, {0.7071f, 0.7071f}},  // diagonal: on the circle
      {{100, 200}, {-0.7071f, -0.7071f}},
  };
  // The finger stays down throughout, so the last case remains in force for the checks after the
  // loop: -0.7071 of the radius of 100 puts the handle at -70.71.
  for (const Case& c : cases) {
    w.touch(Type::TouchMove, 4, c.finger);
    w.step();
    EXPECT_NEAR(stick.horizontal(), c.axes.x, 1e-3f) << c.finger.x << "," << c.finger.y;
    EXPECT_NEAR(stick.vertical(), c.axes.y, 1e-3f) << c.finger.x << "," << c.finger.y;
  }
  // The handle sits on the circle, towards the finger.
  EXPECT_NEAR(handle.getAnchoredPosition().x, -70.71f, 0.01f);

  // A second finger on the area does not take the stick over.
  w.touch(Type::TouchDown, 5, {500, 600});
  w.step();
  // Had finger 5 taken over, its place up and to the right of the origin would have given a
  // positive value.
  EXPECT_NEAR(stick.horizontal(), -0.7071f, 1e-3f);

  w.touch(Type::TouchUp, 4, {100, 200});
  w.step();
  EXPECT_EQ(stick.direction(), Vec2(0, 0));
  EXPECT_FALSE(bg.object().activeSelf());
  EXPECT_EQ(handle.getAnchoredPosition(), Vec2(0, 0));
}

TEST(UiEventsTest, RotatedAndScaledElementsAreHitOnScreenAndAZeroScaleCatchesNothing) {
  UiTestWorld w;
  SceneObject& o = w.world.createObject("Tile", w.root);  // centred on the screen
  auto& r = o.addComponent<RectTransform>();
  // Centred at (640, 360), the tile first spans x 540 to 740 and y 350 to 370. Turned, it spans x
  // 630 to 650 and y 260 to 460, so both points below would give the opposite answer without the
  // rotation.
  r.sizeDelta = {200, 20};
  auto& tile = o.addComponent<UiImage>();
  o.transform().setLocalEulerAngles({0, 0, 90});  // now 20 wide, 200 tall
  EXPECT_EQ(w.ui.raycast(w.world, {640, 450}), &tile);
  EXPECT_EQ(w.ui.raycast(w.world, {720, 360}), nullptr);
  // The rectangle shrinks to a single point at the centre, and even a ray at exactly that point
  // must miss.
  o.transform().setLocalScale({0, 0, 1});
  EXPECT_EQ(w.ui.raycast(w.world, {640, 360}), nullptr);
}

TEST(UiEventsTest, AFingerIdThatComesBackEndsItsOldPressFirst) {
  UiTestWorld w;
  RectTransform& area = w.rect("Joystick", 0, 0, 640, 720);
  area.object().addComponent<UiImage>();
  auto& probe = area.object().addComponent<PointerProbe>();
  w.touch(Type::TouchDown, 0, {100, 100});
  w.step();
  w.touch(Type::TouchMove, 0, {200, 100});
  w.step();
  // Lifted and put down again with the same id within one frame.
  w.touch(Type::TouchUp, 0, {200, 100});
  // Queued before any step, so a single frame sees the id end and begin again.
  w.touch(Type::TouchDown, 0, {300, 300});
  w.step();
  // The old press is closed with up and dragend before the new down arrives, and without a click
  // although the finger was lifted over the area. The second press is still held at the end.
  EXPECT_EQ(joined(probe.events), "down:0 dragstart:0 drag:0 up:0 dragend:0 down:0");
}
