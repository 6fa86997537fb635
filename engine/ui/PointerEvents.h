#pragma once
// Pointer events that the UI system delivers to components on the element a
// pointer hits (or on its nearest parent that takes the event). A component
// takes an event kind by deriving from its handler interface as well as from
// Component:
//
//   class Slot : public Component, public ui::DragHandler { ... };
//
// Order for one press: down; after the pointer moves dragThreshold pixels,
// drag start and then drag on every frame it moves; on release: up, click
// (when released over the element that took the press and no other element
// took the drag), drag end. A cancelled touch gives up and drag end, no click.

#include "engine/math/Math.h"

namespace hush {
class SceneObject;
}

namespace hush::ui {

struct PointerEvent {
  int pointerId = -1;          // -1 the mouse, otherwise the finger id
  Vec2 position{0, 0};         // screen pixels, origin bottom-left
  Vec2 delta{0, 0};            // since the previous frame
  Vec2 pressPosition{0, 0};    // where the press began
  SceneObject* hit = nullptr;  // the element under the pointer now (may be null)
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void onPointerDown(const PointerEvent& e) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void onPointerUp(const PointerEvent& e) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void onPointerClick(const PointerEvent& e) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void onDragStart(const PointerEvent&) {}
  virtual void onDrag(const PointerEvent& e) = 0;
  virtual void onDragEnd(const PointerEvent&) {}
};

}  // namespace hush::ui
