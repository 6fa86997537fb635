#pragma once
// Runs onCollide when the player enters its object's trigger volume.

#include "engine/core/Component.h"
#include "engine/reflect/EventList.h"

class ObjectCollisionHandler : public hush::Component {
 public:
  hush::reflect::EventList onCollide;

 protected:
  void onTriggerBegin(const hush::Contact& contact) override;
};
