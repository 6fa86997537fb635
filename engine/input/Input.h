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
  static float getAxis(std::string_view name);
  static bool getKeyDown(Key k);  // went down this frame
  static bool getKey(Key k);      // held
  static bool getKeyUp(Key k);    // went up this frame

  static Vec2 mousePosition();
  static bool getMouseButtonDown(MouseButton b);
  static bool getMouseButton(MouseButton b);
  static bool getMouseButtonUp(MouseButton b);

  static int touchCount();
  static const std::vector<Touch>& touches();
  static Touch getTouch(int index);  // a default Touch when out of range

  static bool isMobilePlatform();

  static InputSystem* system();
};

}  // namespace hush
