#pragma once
// Base of every object the player can use. While the view rests on it, it is
// the activated target: outlined, with the interaction button shown, titled
// with its item title and bound to its Interact. It keeps a snapshot of its
// placement and visibility for a restart from the initial state.
//
// An activated target also reacts to the keyboard's E key by running its
// Interact, so E on the desktop and the interaction button on a phone do the
// same thing, once per press. Subclasses that read other keys call
// Interactable::onFrame from their own.

#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/render/Outline.h"
#include "game/world/ItemData.h"

class Interactable : public hush::Component {
 public:
  Interactable() { IsInteractionActive = true; }

  // May be offered at all; while false, activation is refused.
  bool IsInteractionActive = true;
  std::shared_ptr<ItemData> Data;
  // Activated: outline on, interaction button bound to this object.
  bool IsInteractable = false;

  virtual void SaveInitialState();
  virtual void LoadInitialSavedState();
  virtual void Interact();

  void ActivateInteraction();
  void DeactivateInteraction();
  void SetOutlineActive(bool active);
  void SetInteractable(bool active);
  // Gives the object another item description (a new title), for the level data.
  void SetData(std::shared_ptr<ItemData> data);

  hush::Outline* outlineEffect() const { return outline.get(); }

 protected:
  void onCreate() override;
  void onFrame() override;
  // A hidden object (a picked-up item, an opened chest) is no target: its
  // prompt goes, and a press can no longer reach it.
  void onDisable() override;
  // Whether the keyboard's E key went down this frame.
  bool interactKeyWentDown() const;

 private:
  hush::Ref<hush::Outline> outline;
  hush::Ref<hush::SceneObject> initialSavedParent;  // empty: the scene root
  hush::Vec3 initialSavedPosition{0, 0, 0};
  hush::Quat initialSavedRotation{1, 0, 0, 0};
  bool initialSavedObjectState = true;
  bool snapshotTaken_ = false;
};
