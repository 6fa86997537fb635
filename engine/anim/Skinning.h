#pragma once
// Skinning on the processor: a mesh in its bind pose, moved by its joints.
// palette[j] takes a bind-pose position to the pose, in the mesh's own space
// (inverse of the mesh object's placement x joint's placement x the joint's
// inverse bind matrix).

#include <memory>
#include <vector>

#include "engine/level/Mesh.h"

namespace hush {

// A fresh mesh (new id, so that caches of the old pose drop it) with the
// positions and normals posed; everything else shared in value with bind.
std::shared_ptr<Mesh> skinMesh(const Mesh& bind, const std::vector<Mat4>& palette);

}  // namespace hush
