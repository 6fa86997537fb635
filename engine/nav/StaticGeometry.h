#pragma once

#include "engine/nav/NavGeometry.h"

namespace hush {

class World;

// Triangles of every solid collider without a rigid body, on the given
// layers: the ground and walls the navigation mesh is baked from. Spheres and
// capsules count as the boxes around them.
void collectStaticGeometry(World& world, NavGeometry& out, int layerMask);

}  // namespace hush
