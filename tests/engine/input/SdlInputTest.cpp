/*
 * Feeds real SDL events to an InputSystem and checks the queries that game code uses. The tests
 * push events onto SDL's own queue, world.step lets the InputSystem collect them, and the results
 * are read before the next step replaces them. The fixture brings up SDL's video subsystem and a
 * hidden window first, because window events have to carry that window's id. Controller input
 * comes from a virtual SDL joystick, whose state is set between steps.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

using namespace hush;

namespace {

// SDL's video subsystem up on the offscreen driver, with a window that the
// window-relative events name.
class SdlInputTest : public ::testing::Test {
 protected:
  // The screen size matches the window, since positions are converted with it. The flush comes
  // last and drops events left over from creating the window, so a test sees just the ones it
  // pushes.
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("input test", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    world.setScreen({1280, 720, 96});
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // GoogleTest calls this even when SetUp stopped at a failed assertion, so the window may still
  // be null.
  void TearDown() override {
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // number on an error. The assertion leaves this helper but not the test that called it.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void key(Uint32 type, SDL_Scancode s, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = s;
    push(e);
  }
  void step() { world.step(1.0f / 60.0f); }

  SDL_Window* window = nullptr;
  World world;
  // Needs world, so it has to stay below it. Both exist before SetUp starts the video subsystem.
  InputSystem& input = world.addSystem<InputSystem>();
};

}  // namespace

TEST_F(SdlInputTest, WindowKeysMouseAndFingersReachTheQueries) {
  int rawSeen = 0;
  // Adds 1 for a key press and 0 for other events, so the two presses below make 2 although the
  // mouse and finger events pass through as well.
  input.addRawEventListener([&](const void* e) { rawSeen += static_cast<const SDL_Event*>(e)->type == SDL_KEYDOWN; });

  key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
  key(SDL_KEYDOWN, SDL_SCANCODE_W);
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.windowID = SDL_GetWindowID(window);
  m.motion.x = 100;
  // SDL counts y from the top and the engine from the bottom: 720 - 20 gives 700.
  m.motion.y = 20;  // 20 down from the top
  push(m);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.touchId = 7;
  f.tfinger.fingerId = 123456789;  // the platform's ids become small numbers
  // SDL gives fingers as fractions of the window: 0.25 * 1280 is 320, and 0.75 down from the top
  // leaves 0.25 * 720, which is 180.
  f.tfinger.x = 0.25f;
  f.tfinger.y = 0.75f;
  push(f);
  step();
  EXPECT_TRUE(input.windowInput());
  EXPECT_TRUE(input.keyDown(Key::LeftShift));
  EXPECT_FLOAT_EQ(input.axis("Vertical"), 1.0f);
  EXPECT_EQ(input.mousePosition(), Vec2(100, 700));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touches()[0].fingerId, 0);
  EXPECT_EQ(input.touches()[0].position, Vec2(320, 180));
  EXPECT_EQ(rawSeen, 2);

  // Key repeats are not new presses.
  key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, true);
  step();
  EXPECT_FALSE(input.keyDown(Key::LeftShift));
  EXPECT_TRUE(input.key(Key::LeftShift));
  key(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
  f.type = SDL_FINGERUP;
  push(f);
  step();
  EXPECT_TRUE(input.keyUp(Key::LeftShift));
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
}

// Once the focus is gone the window no longer gets the release events, so without this W would
// stay held. The key gets a normal up edge, while the finger is cancelled rather than ended, so
// game code can tell it from a deliberate lift.
TEST_F(SdlInputTest, LosingTheFocusLetsGoOfHeldKeysAndFingers) {
  key(SDL_KEYDOWN, SDL_SCANCODE_W);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 1;
  push(f);
  step();
  ASSERT_TRUE(input.key(Key::W));
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.windowID = SDL_GetWindowID(window);
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(lost);
  step();
  EXPECT_TRUE(input.windowEvents().focusLost);
  EXPECT_TRUE(input.keyUp(Key::W));
  EXPECT_FLOAT_EQ(input.axis("Vertical"), 0.0f);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touches()[0].phase, TouchPhase::Cancelled);
}

TEST_F(SdlInputTest, AGameControllerDrivesTheSticksAndTheKeysItStandsFor) {
  // The hidden test window never has the focus, and SDL drops pad input
  // without it unless told otherwise.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  step();  // the window's input starts, with the game controller subsystem
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  // Opened here to get the handle through which the test sets the virtual buttons and axes.
  SDL_Joystick* pad = SDL_JoystickOpen(device);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  step();
  step();
  EXPECT_TRUE(input.gamepadConnected());

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  // SDL's stick y is negative when pushed away, the opposite of Vertical, so the full -32768 reads
  // as +1.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away: forward
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  step();
  EXPECT_TRUE(input.gamepadButtonDown(GamepadButton::South));
  EXPECT_TRUE(input.keyDown(Key::Space));
  EXPECT_FLOAT_EQ(input.axis("Vertical"), 1.0f);
  // With one axis of the right stick deflected there is no diagonal to shorten, so the full speed
  // applies, for one sixtieth of a second.
  EXPECT_NEAR(input.axis("Mouse X"), InputSystem::kStickLookPerSecond / 60.0f, 1e-3f);

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
  step();
  EXPECT_TRUE(input.keyUp(Key::Space));

  // Unplugged while held: everything it held lets go.
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(device);
  step();
  step();
  EXPECT_FALSE(input.gamepadConnected());
  EXPECT_FLOAT_EQ(input.gamepadAxis(GamepadAxis::LeftY), 0.0f);
  EXPECT_FLOAT_EQ(input.axis("Vertical"), 0.0f);
}

// A resize is passed on through windowEvents without ending anything, while SDL_QUIT also makes
// the world request its end.
TEST_F(SdlInputTest, QuitAndResizeAreReportedToTheWindowOwner) {
  SDL_Event r{};
  r.type = SDL_WINDOWEVENT;
  r.window.windowID = SDL_GetWindowID(window);
  r.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  r.window.data1 = 800;
  r.window.data2 = 600;
  push(r);
  step();
  EXPECT_TRUE(input.windowEvents().resized);
  EXPECT_FALSE(world.quitRequested());
  step();
  EXPECT_FALSE(input.windowEvents().resized);  // only in the frame it happened

  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  step();
  EXPECT_TRUE(input.windowEvents().quit);
  EXPECT_TRUE(world.quitRequested());
}
