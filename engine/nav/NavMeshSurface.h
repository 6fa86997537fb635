#pragma once
// Level data's description of the navigation mesh: the agent size it is
// baked for and which physics layers count as walkable geometry. The mesh is
// baked from the static colliders of the level when first needed, and
// cached next to the level while the geometry stays the same.

#include "engine/core/Component.h"
#include "engine/nav/NavMeshSettings.h"

namespace hush {

class NavMeshSurface : public Component {
 public:
  float agentRadius = 0.4f;
  float agentHeight = 1.8f;
  float agentClimb = 0.4f;
  float maxSlope = 45.0f;
  float cellSize = 0.1f;
  float cellHeight = 0.05f;
  int layerMask = ~(1 << 2);  // every layer but ignore-ray
  bool useCache = true;

  NavMeshSettings settings() const;

 protected:
  // The level is complete by its first frame: bake (or load the cache) then.
  void onFirstFrame() override;
};

}  // namespace hush
