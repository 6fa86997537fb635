#pragma once
// A developer aid: a key that runs an event list of the level data when it
// goes down. With a second list, presses alternate between the two (die,
// then come back to life).

#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/EventList.h"

class KeyBinding : public hush::Component {
 public:
  std::string key;  // a key name: "F5", "K", "Space"...
  hush::reflect::EventList onPress;
  hush::reflect::EventList onSecondPress;

 protected:
  void onFirstFrame() override;
  void onFrame() override;

 private:
  bool second_ = false;
  bool warned_ = false;
};
