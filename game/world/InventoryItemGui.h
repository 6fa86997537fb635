#pragma once
// An on-screen slot that shows a carried item. It follows the pointer while
// dragged; dropped inside its parent's rectangle it slides back, dropped
// outside it is removed from view. The inventory itself never changes here.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGroup.h"

class InventoryItem;

class InventoryItemGui : public hush::Component, public hush::ui::DragHandler, public hush::ui::PointerClickHandler {
 public:
  std::string Key;
  float dragScale = 0.8f;
  bool isDragging = false;
  hush::Vec2 initialPosition{0, 0};

  // Must be given before the slot's first frame.
  void SetItem(InventoryItem* newItem);
  InventoryItem* shownItem() const;

  // The slot as the level made it (its own active flag, key and item), taken
  // by the inventory before the first frame and put back when a restart
  // empties the inventory: a bag must not show what is no longer carried.
  void SaveInitialState();
  void LoadInitialSavedState();

  void onDragStart(const hush::ui::PointerEvent& e) override;
  void onDrag(const hush::ui::PointerEvent& e) override;
  void onDragEnd(const hush::ui::PointerEvent& e) override;
  void onPointerClick(const hush::ui::PointerEvent&) override {}

 protected:
  void onFirstFrame() override;

 private:
  bool insideParent() const;

  hush::Ref<InventoryItem> item;
  hush::Ref<hush::ui::RectTransform> rectTransform;
  hush::Ref<hush::ui::UiGroup> canvasGroup;
  hush::Ref<hush::ui::RectTransform> parentRectTransform;

  bool saved_ = false;
  bool initialActive_ = true;
  std::string initialKey_;
  hush::Ref<InventoryItem> initialItem_;
};
