/*
 * Answers input queries from game code by looking up the current world's InputSystem afresh on
 * each call, so nothing is cached when the world or system changes. When either is absent, the
 * queries fall back to neutral results.
 */
#include "engine/input/Input.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace hush {

InputSystem* Input::system() {
  World* w = World::current();
  return w ? w->system<InputSystem>() : nullptr;
}

float Input::axis(std::string_view name) {
  auto* s = system();
  return s ? s->axis(name) : 0.0f;
}
bool Input::keyWentDown(Key k) {
  auto* s = system();
  return s && s->keyDown(k);
}
bool Input::keyHeld(Key k) {
  auto* s = system();
  return s && s->key(k);
}
bool Input::keyWentUp(Key k) {
  auto* s = system();
  return s && s->keyUp(k);
}
Vec2 Input::mousePosition() {
  auto* s = system();
  return s ? s->mousePosition() : Vec2{0, 0};
}
bool Input::mouseButtonWentDown(MouseButton b) {
  auto* s = system();
  return s && s->mouseButtonDown(b);
}
bool Input::mouseButtonHeld(MouseButton b) {
  auto* s = system();
  return s && s->mouseButton(b);
}
bool Input::mouseButtonWentUp(MouseButton b) {
  auto* s = system();
  return s && s->mouseButtonUp(b);
}
int Input::touchCount() {
  auto* s = system();
  return s ? s->touchCount() : 0;
}
const std::vector<Touch>& Input::touches() {
  // The function returns a reference, so the empty result needs storage that outlives the call.
  static const std::vector<Touch> none;
  auto* s = system();
  return s ? s->touches() : none;
}
Touch Input::touchAt(int index) {
  const auto& t = touches();
  // The sign is tested first, as a negative index would turn huge in the cast.
  return index >= 0 && index < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(index)] : Touch{};
}
bool Input::isMobilePlatform() {
  auto* s = system();
  // The platform can be asked without a system, through the static function.
  return s ? s->isMobile() : InputSystem::isMobilePlatform();
}

}  // namespace hush
