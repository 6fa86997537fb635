#pragma once
// A path-following agent that moves its object over the navigation mesh and
// around other agents (Detour's crowd). Setting the destination every frame
// stays cheap: a new path is planned only when the target moved.

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace hush {

class NavigationSystem;

class NavAgent : public Component {
 public:
  // Designer-set.
  float speed = 3.5f;
  float angularSpeed = 120.0f;  // degrees per second the object turns towards its motion
  float acceleration = 8.0f;
  float stoppingDistance = 0.0f;
  float radius = 0.4f;
  float height = 1.8f;
  float baseOffset = 0.0f;  // height of the object's origin above the mesh
  bool autoBraking = true;
  bool updateRotation = true;

  void setDestination(const Vec3& target);
  std::optional<Vec3> destination() const { return destination_; }
  void setStopped(bool stopped);
  bool isStopped() const { return stopped_; }
  bool pathPending() const { return pathPending_; }
  // Along the planned path; infinite while no path is known.
  float remainingDistance() const { return remainingDistance_; }
  Vec3 velocity() const { return velocity_; }
  bool hasPath() const { return hasPath_; }
  // The path's next corners and its end, as last planned.
  const std::vector<Vec3>& pathCorners() const { return corners_; }
  bool onNavMesh() const { return crowdIndex_ >= 0; }
  void resetPath();
  // Moves the agent to a point without walking there.
  bool warp(const Vec3& position);

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavigationSystem;
  int crowdIndex_ = -1;
  std::optional<Vec3> destination_;
  bool destinationDirty_ = false;
  bool stopped_ = false;
  bool pathPending_ = false;
  bool hasPath_ = false;
  float remainingDistance_ = 0.0f;
  Vec3 velocity_{0, 0, 0};
  std::vector<Vec3> corners_;
  Vec3 lastWritten_{0, 0, 0};
  bool written_ = false;
};

}  // namespace hush
