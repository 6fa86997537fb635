#pragma once
// Group settings over an element and everything below it: an alpha that
// multiplies the alpha of every graphic in the subtree, whether the subtree's
// controls take input, and whether it catches pointers at all.

#include "engine/core/Component.h"

namespace hush::ui {

class UiGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  // Start afresh here instead of combining with the groups above.
  bool ignoreParentGroups = false;

  float getAlpha() const { return alpha; }
  void setAlpha(float a) { alpha = a; }

  // Combined over this object and its parents (for any object).
  static float alphaAt(const SceneObject& object);
  static bool interactableAt(const SceneObject& object);
  static bool blocksRaycastsAt(const SceneObject& object);
};

}  // namespace hush::ui
