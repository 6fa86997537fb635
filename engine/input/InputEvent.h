#pragma once
// One raw input event, from any source (the window's event queue, an input
// script, a test). The input system turns the events of a frame into the
// state that game code queries.

#include <string>

#include "engine/input/InputTypes.h"

namespace hush {

struct InputEvent {
  enum class Type : std::uint8_t {
    KeyDown,
    KeyUp,
    MouseMove,   // pointer to position; motion is the difference
    MouseDelta,  // motion without moving the pointer (captured mouse)
    MouseDown,
    MouseUp,
    MouseWheel,  // delta.y: steps away from the user
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
    PadDown,
    PadUp,
    PadAxis,  // held value of a gamepad axis
    Axis,     // held value of a named axis, on top of the devices
    Quit,
  };

  Type type = Type::KeyDown;
  Key key = Key::Unknown;
  MouseButton mouseButton = MouseButton::Left;
  GamepadButton padButton = GamepadButton::South;
  GamepadAxis padAxis = GamepadAxis::LeftX;
  int finger = 0;
  Vec2 position{0, 0};
  Vec2 delta{0, 0};
  float value = 0.0f;
  std::string axis;

  static InputEvent keyDown(Key k) {
    return make(Type::KeyDown, [&](InputEvent& e) { e.key = k; });
  }
  static InputEvent keyUp(Key k) {
    return make(Type::KeyUp, [&](InputEvent& e) { e.key = k; });
  }
  static InputEvent mouseMove(Vec2 p) {
    return make(Type::MouseMove, [&](InputEvent& e) { e.position = p; });
  }
  static InputEvent mouseDelta(Vec2 d) {
    return make(Type::MouseDelta, [&](InputEvent& e) { e.delta = d; });
  }
  static InputEvent mouseDown(MouseButton b) {
    return make(Type::MouseDown, [&](InputEvent& e) { e.mouseButton = b; });
  }
  static InputEvent mouseUp(MouseButton b) {
    return make(Type::MouseUp, [&](InputEvent& e) { e.mouseButton = b; });
  }
  static InputEvent touch(Type t, int finger, Vec2 p) {
    return make(t, [&](InputEvent& e) {
      e.finger = finger;
      e.position = p;
    });
  }
  static InputEvent padDown(GamepadButton b) {
    return make(Type::PadDown, [&](InputEvent& e) { e.padButton = b; });
  }
  static InputEvent padUp(GamepadButton b) {
    return make(Type::PadUp, [&](InputEvent& e) { e.padButton = b; });
  }
  static InputEvent padAxisValue(GamepadAxis a, float v) {
    return make(Type::PadAxis, [&](InputEvent& e) {
      e.padAxis = a;
      e.value = v;
    });
  }
  static InputEvent axisValue(std::string name, float v) {
    return make(Type::Axis, [&](InputEvent& e) {
      e.axis = std::move(name);
      e.value = v;
    });
  }
  static InputEvent quit() {
    return make(Type::Quit, [](InputEvent&) {});
  }

 private:
  template <class F>
  static InputEvent make(Type t, F fill) {
    InputEvent e;
    e.type = t;
    fill(e);
    return e;
  }
};

}  // namespace hush
