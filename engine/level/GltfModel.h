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
  int skin = -1;  // index into GltfModel::skins
  // The node's custom properties ("extras", e.g. Blender's custom
  // properties), or null.
  nlohmann::json extras;
};

// The joints of a skinned mesh and the matrices that take the mesh's bind
// pose into each joint's frame.
struct GltfSkin {
  std::string name;
  std::vector<int> joints;  // node indices
  std::vector<Mat4> inverseBind;
};

// One animated property of one node: keys at times (seconds), linear or step.
struct GltfChannel {
  enum Path { Translation, Rotation, Scale };
  int node = -1;
  std::string target;  // the node's path of names from its root, "Armature/Hips"
  Path path = Translation;
  bool step = false;
  std::vector<float> times;
  std::vector<Vec4> values;  // xyz, or a quaternion's xyzw
};

struct GltfClip {
  std::string name;
  float length = 0.0f;  // seconds, the last key
  std::vector<GltfChannel> channels;
};

class GltfModel {
 public:
  std::vector<GltfNode> nodes;
  std::vector<GltfSkin> skins;
  std::vector<GltfClip> clips;
  std::vector<int> roots;                     // nodes of the default scene
  std::vector<std::shared_ptr<Mesh>> meshes;  // one per glTF mesh, primitives as submeshes

  // Throws std::runtime_error with a one-line reason naming the element and
  // field at fault when the file cannot be used. The file is outside input:
  // indices, sizes, element types and node trees are checked, and buffers and
  // images are read only from the file's own folder and below.
  static std::shared_ptr<GltfModel> load(const std::filesystem::path& file);

  // A node's path of names from its root ("Armature/Hips"); a nameless
  // node is "Node <index>", as the scene objects built for it.
  std::string nodePath(int node) const;
  static std::string nodeName(const GltfNode& node, int index);

  // Transform of a node relative to the model's root.
  Mat4 modelTransform(int node) const;
  // Every mesh of the default scene placed by its nodes, merged into one.
  std::shared_ptr<Mesh> flatten() const;
};

}  // namespace hush

HUSH_REFLECT_ASSET(hush::GltfModel)
// Parts of a model named in level data: "models/figure.glb#Walk" (a clip),
// "models/figure.glb#0" (a skin).
HUSH_REFLECT_ASSET(hush::GltfClip)
HUSH_REFLECT_ASSET(hush::GltfSkin)
