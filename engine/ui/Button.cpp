/*
 * Turns pointer events into handler calls and a tint that shows the button's state. A click or
 * press() tests whether the button is usable, then posts the call to the UI system, and
 * invokeHandlers() runs later from there. Pointer down and up only track which pointer holds the
 * button, which onFrame() reads to choose the colour.
 */
#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiSystem.h"

namespace hush::ui {

int Button::addHandler(std::function<void()> handler) {
  int id = nextId_++;
  handlers_.push_back({id, std::move(handler)});
  return id;
}

void Button::removeHandler(int id) {
  std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
}

void Button::removeAllHandlers() { handlers_.clear(); }

bool Button::isInteractable() const { return interactable && UiGroup::interactableAt(object()); }

void Button::press() {
  if (!isInteractable()) return;
  // Looked up again when the posted call runs, as the button may be destroyed in between.
  Ref<Button> self(this);
  UiSystem::of(world()).post([self] {
    if (Button* b = self.get(); b && !b->destroyed()) b->invokeHandlers();
  });
}

void Button::invokeHandlers() {
  // Handlers may add or remove handlers; that takes effect at the next press.
  auto snapshot = handlers_;
  onClick.invoke();
  for (auto& h : snapshot)
    if (h.fn) h.fn();
}

void Button::onPointerDown(const PointerEvent& e) {
  if (isInteractable()) pressedBy_ = e.pointerId;
}

void Button::onPointerUp(const PointerEvent& e) {
  // Only the pointer that holds the button releases it: lifting pointer 2 leaves a press by
  // pointer 1 in place.
  if (pressedBy_ == e.pointerId) pressedBy_ = kNone;
}

void Button::onPointerClick(const PointerEvent&) { press(); }

UiGraphic* Button::graphic() const {
  if (UiGraphic* g = targetGraphic.get()) return g;
  return getComponent<UiGraphic>();
}

void Button::onFrame() {
  if (!tintTransition) return;
  if (!rect_) rect_ = getComponent<RectTransform>();
  if (!graphic_) graphic_ = graphic();
  UiGraphic* g = graphic_.get();
  if (!g) return;
  // The groups as the UI system's pass saw them this frame: no walk up the
  // tree per button and frame.
  bool usable = interactable && (rect_ ? rect_->groupsInteractable() : UiGroup::interactableAt(object()));
  // Disabled wins over pressed, so a button made unusable while held shows the disabled colour.
  g->stateTint = !usable ? disabledColor : isPressed() ? pressedColor : normalColor;
}

void Button::onDisable() {
  // Forgets the pointer, so the button does not come back looking pressed when it is enabled
  // again.
  pressedBy_ = kNone;
  if (!tintTransition) return;
  if (UiGraphic* g = graphic()) g->stateTint = normalColor;
}

}  // namespace hush::ui
