#pragma once
// A pressable control. A click on it (or press()) runs its handlers in the
// next frame: first the level data's onClick list, then the handlers added
// by code. Removing handlers removes only those added by code.

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/EventList.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiGraphic.h"

namespace hush::ui {

class RectTransform;

class Button : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
 public:
  bool interactable = true;
  reflect::EventList onClick;  // the level data's handlers
  // Tinted to show the button's state; the button's own graphic if unset.
  Ref<UiGraphic> targetGraphic;
  bool tintTransition = true;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Returns an id for removeHandler.
  int addHandler(std::function<void()> handler);
  void removeHandler(int id);
  // Removes every handler added by code; onClick stays.
  void removeAllHandlers();
  std::size_t handlerCount() const { return handlers_.size(); }

  // As a click: refused while not interactable; the handlers run next frame.
  void press();
  // Own flag and every group above.
  bool isInteractable() const;
  bool isPressed() const { return pressedBy_ != kNone; }

  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onPointerClick(const PointerEvent& e) override;

 protected:
  void onFrame() override;
  void onDisable() override;

 private:
  void invokeHandlers();
  UiGraphic* graphic() const;

  static constexpr int kNone = -1000;
  struct Handler {
    int id;
    std::function<void()> fn;
  };
  std::vector<Handler> handlers_;
  int nextId_ = 1;
  int pressedBy_ = kNone;
  Ref<RectTransform> rect_;
  Ref<UiGraphic> graphic_;
};

}  // namespace hush::ui
