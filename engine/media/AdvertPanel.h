#pragma once
// The full-screen page the local advertising service plays its adverts on:
// a countdown of the seconds left and a close button. The panel's object is
// kept inactive in the level; the service switches it on while an advert
// plays. Closing before the countdown has run out forfeits the reward.

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/text/UiText.h"

namespace hush::media {

class AdvertPanel : public Component {
 public:
  // Designer-set.
  Ref<ui::UiText> countdown;
  Ref<ui::Button> closeButton;
  float duration = 5.0f;  // seconds an advert plays
};

}  // namespace hush::media
