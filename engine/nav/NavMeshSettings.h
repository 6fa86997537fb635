#pragma once

#include <cstdint>

namespace hush {

// How the navigation mesh is baked: the agent's size and the voxel grid.
struct NavMeshSettings {
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentClimb = 0.4f;     // highest step the agent walks up
  float maxSlope = 45.0f;      // degrees
  float cellSize = 0.1f;
  float cellHeight = 0.05f;
  float minRegionArea = 2.0f;  // square metres; smaller islands are dropped

  std::uint64_t hash() const;
};

}  // namespace hush
