#pragma once
// Game code's view of the input: the input system of the world being played
// (World::current()). With no world or no input system every query reads as
// idle.

#include <string_view>
#include <vector>

#include "engine/input/InputTypes.h"

namespace hush {

class InputSystem;

class Input {
 public:
  static float axis(std::string_view name);
  static bool keyWentDown(Key k);  // went down this frame
  static bool keyHeld(Key k);      // held
  static bool keyWentUp(Key k);    // went up this frame

  static Vec2 mousePosition();
  static bool mouseButtonWentDown(MouseButton b);
  static bool mouseButtonHeld(MouseButton b);
  static bool mouseButtonWentUp(MouseButton b);

  static int touchCount();
  static const std::vector<Touch>& touches();
  static Touch touchAt(int index);  // a default Touch when out of range

  static bool isMobilePlatform();

  static InputSystem* system();
};

}  // namespace hush
