#pragma once
// CPU-side triangle mesh: what the renderer draws, what static colliders and
// the navigation mesh bake are made of. Loaded from glTF files or generated
// from primitive shapes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/level/Image.h"
#include "engine/math/Math.h"
#include "engine/reflect/Codec.h"

namespace hush {

struct MeshBounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
};

// Surface description carried by a model file; a renderer's own material
// tints it.
struct MeshMaterial {
  std::string name;
  Color baseColor{1, 1, 1, 1};  // sRGB
  std::shared_ptr<Image> texture;
  Color emission{0, 0, 0, 1};  // sRGB
};

// A run of triangles drawn with one material of the mesh.
struct Submesh {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  int material = -1;  // index into materials, -1 for none
};

class Mesh {
 public:
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // empty or one per position
  std::vector<Vec2> uvs;      // empty or one per position
  // A skinned mesh: up to four joints (indices into its skin's joints, as
  // floats) and their weights per position; empty otherwise.
  std::vector<Vec4> joints;
  std::vector<Vec4> weights;
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
  std::vector<Submesh> submeshes;      // empty: one part over all indices
  std::vector<MeshMaterial> materials;

  MeshBounds bounds() const;
  std::size_t triangleCount() const { return indices.size() / 3; }
  // Unique for the program's run, for GPU caches.
  std::uint64_t id() const { return id_; }

  Mesh();

 private:
  std::uint64_t id_;
};

}  // namespace hush

HUSH_REFLECT_ASSET(hush::Mesh)
