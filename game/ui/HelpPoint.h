#pragma once
// A label in the world that shows itself while the player's camera is
// within 5 m, turned so that the camera reads it.

#include "engine/core/Component.h"

class HelpPoint : public hush::Component {
 public:
  static constexpr float ShowDistance = 5.0f;

  // The player's camera, found before the first frame.
  hush::Ref<hush::SceneObject> Player;
  // Designer-set: the label shown and hidden.
  hush::Ref<hush::SceneObject> UI;

 protected:
  void onFirstFrame() override;
  void onFrame() override;
};
