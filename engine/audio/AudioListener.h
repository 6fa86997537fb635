#pragma once
// Where the player hears from: put it on the main camera's object. The most
// recently enabled active listener is the one used.

#include "engine/core/Component.h"

namespace hush {

class AudioListener : public Component {
 public:
  AudioListener() = default;
  AudioListener(const AudioListener&) = default;

  // Order in which listeners were enabled; the highest active one wins.
  unsigned long long enabledOrder() const { return enabledOrder_; }

 protected:
  void onEnable() override;

 private:
  friend class AudioServer;
  unsigned long long enabledOrder_ = 0;
};

}  // namespace hush
