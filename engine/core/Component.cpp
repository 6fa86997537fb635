/*
 * Connects a component to its object's world, passing on enable changes and running its sequences
 * there; the accessors need an owner.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace hush {

// Owner and lifecycle flags keep their defaults, so the copy starts unattached and not yet
// created.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
const Time& Component::time() const { return owner_->world().time(); }
float Component::deltaTime() const {
  const Time& t = time();
  // Code shared by onFrame and onFixedStep gets the step that fits.
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
double Component::gameTime() const { return time().time; }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already changed here, so the world sees the new value.
  if (owner_) owner_->world().componentEnabledChanged(*this);
}

bool Component::activeAndEnabled() const { return enabled_ && owner_ && owner_->activeInScene() && !destroyRequested_; }

SequenceHandle Component::startSequence(Sequence sequence) {
  if (!owner_ || !owner_->activeInScene()) {
    log::error("Sequence could not be started because the object '" + (owner_ ? owner_->name() : std::string()) +
               "' is inactive.");
    return {};
  }
  return world().sequences().start(*this, std::move(sequence));
}

void Component::stopAllSequences() {
  if (owner_) world().sequences().stopAllOf(*this);
}

}  // namespace hush
