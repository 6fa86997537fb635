#pragma once
// Keeps the desktop's mouse pointer free while its object is shown, so the
// panel's controls (a lock's wheels, a grid's tiles) are clicked instead of
// the click capturing the mouse for looking around; a captured mouse is let go.

#include "engine/core/Component.h"

namespace hush::ui {

class PointerPanel : public Component {
 protected:
  void onEnable() override { hold(true); }
  void onDisable() override { hold(false); }

 private:
  void hold(bool on);
};

}  // namespace hush::ui
