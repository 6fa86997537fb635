#pragma once
// The input vocabulary shared by the input system, input scripts and game
// code: keys, mouse buttons, gamepad buttons and axes, touches. Positions are
// screen pixels with the origin at the bottom-left and +Y up, the same space
// as the user interface.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Math.h"

namespace hush {

enum class Key : std::uint8_t {
  Unknown,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Space,
  Return,
  Escape,
  Tab,
  Backspace,
  Delete,
  LeftShift,
  RightShift,
  LeftCtrl,
  RightCtrl,
  LeftAlt,
  RightAlt,
  Up,
  Down,
  Left,
  Right,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Count };

// Positions on the pad, whatever the labels: South is A on an Xbox pad.
enum class GamepadButton : std::uint8_t {
  South,
  East,
  West,
  North,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
  Count
};

// Sticks in -1..1 with +Y up; triggers in 0..1.
enum class GamepadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0, 0};
  Vec2 deltaPosition{0, 0};  // pixels moved since the previous frame
};

// Names as input scripts and key bindings write them: "A".."Z", "0".."9",
// "Space", "LeftShift", "Escape", "F1", "Up"... Parsing ignores case.
std::string_view keyName(Key key);
std::optional<Key> keyFromName(std::string_view name);
std::string_view mouseButtonName(MouseButton b);
std::optional<MouseButton> mouseButtonFromName(std::string_view name);
std::string_view gamepadButtonName(GamepadButton b);
std::optional<GamepadButton> gamepadButtonFromName(std::string_view name);
std::string_view gamepadAxisName(GamepadAxis a);
std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name);
std::string_view touchPhaseName(TouchPhase p);

}  // namespace hush
