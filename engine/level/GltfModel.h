#pragma once
// A glTF 2.0 model (.gltf or .glb) read into our frame: glTF is right-handed
// with +X to the model's left, we are left-handed with +X right, so X is
// mirrored on load (positions, normals, node placements). A triangle seen
// from outside stays counter-clockwise, so index order is kept.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/level/Mesh.h"

namespace hush {

struct GltfNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  Vec3 translation{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  int mesh = -1;  // index into GltfModel::meshes
  // The node's custom properties ("extras", e.g. Blender's custom
  // properties), or null.
  nlohmann::json extras;
};

class GltfModel {
 public:
  std::vector<GltfNode> nodes;
  std::vector<int> roots;                     // nodes of the default scene
  std::vector<std::shared_ptr<Mesh>> meshes;  // one per glTF mesh, primitives as submeshes

  // Throws std::runtime_error with the reason when the file cannot be used.
  static std::shared_ptr<GltfModel> load(const std::filesystem::path& file);

  // Transform of a node relative to the model's root.
  Mat4 modelTransform(int node) const;
  // Every mesh of the default scene placed by its nodes, merged into one.
  std::shared_ptr<Mesh> flatten() const;
};

}  // namespace hush

HUSH_REFLECT_ASSET(hush::GltfModel)
