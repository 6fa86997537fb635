/*
 * Copies the component's fields into bake settings, registers them for level data, and has the
 * first frame trigger the bake.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/reflect/TypeRegistry.h"

namespace hush {

NavMeshSettings NavMeshSurface::settings() const {
  NavMeshSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.agentClimb = agentClimb;
  s.maxSlope = maxSlope;
  s.cellSize = cellSize;
  // minRegionArea has no counterpart on the component, so it keeps the struct's default of 2
  // square metres.
  s.cellHeight = cellHeight;
  return s;
}

void NavMeshSurface::onFirstFrame() {
  // The result is unused: calling mesh() starts the bake, and later calls find it done.
  if (auto* nav = world().system<NavigationSystem>()) nav->mesh(world());
}

HUSH_REGISTER_TYPES(registerNavMeshSurface) {
  registry.component<NavMeshSurface>("NavMeshSurface")
      .field("agentRadius", &NavMeshSurface::agentRadius)
      .field("agentHeight", &NavMeshSurface::agentHeight)
      .field("agentClimb", &NavMeshSurface::agentClimb)
      .field("maxSlope", &NavMeshSurface::maxSlope, 0.0f, 90.0f)
      .field("cellSize", &NavMeshSurface::cellSize)
      .field("cellHeight", &NavMeshSurface::cellHeight)
      .field("layerMask", &NavMeshSurface::layerMask)
      .field("useCache", &NavMeshSurface::useCache);
}

}  // namespace hush
