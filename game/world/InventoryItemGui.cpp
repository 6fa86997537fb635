/*
 * Moves a slot with the pointer and decides at the drop, from the slot's own position, whether it
 * slides back or is destroyed. The place it returns to is recorded when the drag starts.
 */
#include "game/world/InventoryItemGui.h"

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/world/InventoryItem.h"

using namespace hush;

void InventoryItemGui::SetItem(InventoryItem* newItem) { item = newItem; }

InventoryItem* InventoryItemGui::shownItem() const { return item.get(); }

void InventoryItemGui::SaveInitialState() {
  saved_ = true;
  initialActive_ = object().activeSelf();
  initialKey_ = Key;
  initialItem_ = item;
}

void InventoryItemGui::LoadInitialSavedState() {
  // A slot that was never saved, such as one made after the inventory's first frame, is left as it
  // is.
  if (!saved_) return;
  isDragging = false;
  Key = initialKey_;
  item = initialItem_;
  object().setActive(initialActive_);
}

void InventoryItemGui::onFirstFrame() {
  canvasGroup = getComponent<ui::UiGroup>();
  rectTransform = getComponent<ui::RectTransform>();
  if (SceneObject* parent = object().parent()) parentRectTransform = parent->getComponent<ui::RectTransform>();
  // An item with data overrides the Key set in the level; otherwise that Key stays.
  if (InventoryItem* i = item.get(); i && i->Data) Key = i->Data->Key;
}

void InventoryItemGui::onDragStart(const ui::PointerEvent&) {
  if (rectTransform) initialPosition = rectTransform->getAnchoredPosition();
  isDragging = true;
  tween::scaleTo(transform(), dragScale, 0.1f);
  if (canvasGroup) canvasGroup->alpha = 0.8f;
}

void InventoryItemGui::onDrag(const ui::PointerEvent& e) {
  transform().setPosition({e.position.x, e.position.y, 0.0f});
}

void InventoryItemGui::onDragEnd(const ui::PointerEvent&) {
  isDragging = false;
  // Without a parent rectangle this test is false, so any drop destroys the slot.
  if (!insideParent()) {
    world().destroy(object());
    return;
  }
  if (rectTransform) tween::anchorMoveTo(*rectTransform, initialPosition, 0.2f);
  tween::scaleTo(transform(), 1.0f, 0.2f);
  if (canvasGroup) canvasGroup->alpha = 1.0f;
}

bool InventoryItemGui::insideParent() const {
  if (!parentRectTransform) return false;
  const auto corners = parentRectTransform->worldCorners();
  const Vec3 p = transform().position();
  // Corner 0 gives the low x and y, corner 2 the high x and corner 1 the high y, edges included.
  // With x from 100 to 300 and y from 50 to 150, (300, 100) is inside and (301, 100) is outside.
  return p.x >= corners[0].x && p.x <= corners[2].x && p.y >= corners[0].y && p.y <= corners[1].y;
}

HUSH_REGISTER_TYPES(registerInventoryItemGui) {
  registry.component<InventoryItemGui>("InventoryItemGui")
      .field("Key", &InventoryItemGui::Key)
      .field("dragScale", &InventoryItemGui::dragScale)
      .op("SetItem", &InventoryItemGui::SetItem);
}
