/*
 * Holds what an agent is asked to do and what is known of its path, while NavigationSystem, a
 * friend class, works on the same fields. The setters don't plan anything; they record the wish
 * and raise destinationDirty_. An agent is registered with the system only while enabled.
 */
#include "engine/nav/NavAgent.h"

#include <limits>

#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/reflect/TypeRegistry.h"

namespace hush {

void NavAgent::onEnable() {
  written_ = false;
  if (auto* nav = world().system<NavigationSystem>()) nav->add(*this);
}

void NavAgent::onDisable() {
  if (auto* nav = world().system<NavigationSystem>()) nav->remove(*this);
  velocity_ = Vec3(0);
}

// A target within 0.0001 units of the old one counts as unmoved, but only while a path exists;
// without one the request is marked again.
void NavAgent::setDestination(const Vec3& target) {
  // Re-planning for a target that has not moved would restart the path search.
  if (destination_ && glm::length(*destination_ - target) < 1e-4f && hasPath_) return;
  destination_ = target;
  destinationDirty_ = true;
  pathPending_ = true;
}

// Resuming marks the destination dirty, since the old plan may no longer fit. Repeating the
// current state changes nothing.
void NavAgent::setStopped(bool stopped) {
  if (stopped_ == stopped) return;
  stopped_ = stopped;
  if (!stopped && destination_) destinationDirty_ = true;
}

// The dirty flag goes up although the destination is now empty, because losing it is a change too.
void NavAgent::resetPath() {
  destination_.reset();
  destinationDirty_ = true;
  hasPath_ = false;
  pathPending_ = false;
  remainingDistance_ = 0.0f;
}

bool NavAgent::warp(const Vec3& position) {
  transform().setPosition(position);
  written_ = false;  // the navigation system re-seats the agent at its next step
  return true;
}

HUSH_REGISTER_TYPES(registerNavAgent) {
  registry.component<NavAgent>("NavAgent")
      .field("speed", &NavAgent::speed)
      .field("angularSpeed", &NavAgent::angularSpeed)
      .field("acceleration", &NavAgent::acceleration)
      .field("stoppingDistance", &NavAgent::stoppingDistance)
      .field("radius", &NavAgent::radius)
      .field("height", &NavAgent::height)
      .field("baseOffset", &NavAgent::baseOffset)
      .field("autoBraking", &NavAgent::autoBraking)
      .field("updateRotation", &NavAgent::updateRotation)
      .call<bool>("SetStopped", [](NavAgent& a, bool v) { a.setStopped(v); })
      .call("ResetPath", [](NavAgent& a) { a.resetPath(); });
}

}  // namespace hush
