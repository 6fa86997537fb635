/*
 * Checks the built-in shapes and the glTF loader by their geometry: normals against winding, sizes
 * against the extents asked for, and positions after the change of handedness. Both groups share
 * windingAgreement, which gives the fraction of triangles whose winding fits their normals. The
 * loader tests write their own files into a temporary folder; the valid one is read back twice, as
 * a model with nodes and as one flat mesh.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/level/AssetLoaders.h"
#include "engine/level/GltfModel.h"
#include "engine/level/MeshPrimitives.h"
#include "support/GltfBuilder.h"
#include "support/TempLevel.h"

using namespace hush;

namespace {

// Counter-clockwise seen from outside in our left-handed frame: the plain
// cross product points inwards, against the normals.
float windingAgreement(const Mesh& m) {
  int good = 0, total = 0;
  // Written as t + 2 < size so that an empty list or one or two leftover indices are never read
  // past the end.
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    const Vec3 cr = glm::cross(b - a, c - a);
    // A triangle with almost no area has no usable direction, so it counts neither for nor
    // against.
    if (glm::length(cr) < 1e-9f) continue;
    // The sum is not normalised, because only the sign of the dot product is used.
    const Vec3 n = m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
    ++total;
    if (glm::dot(cr, n) < 0.0f) ++good;
  }
  // A mesh without a countable triangle gives 0, so it fails a check for 1 instead of passing
  // unexamined.
  return total ? static_cast<float>(good) / static_cast<float>(total) : 0.0f;
}

TEST(MeshPrimitivesTest, EveryShapeHasOutwardNormalsMatchingItsWindingAndItsSize) {
  const struct {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    // Full size along each axis: a radius of 0.5 gives 1, and the capsule's height of 2 includes
    // its caps.
    Vec3 extent;
  } cases[] = {
      {"box", primitives::box({2, 1, 3}), {2, 1, 3}},       {"plane", primitives::plane({4, 2}), {4, 0, 2}},
      {"sphere", primitives::sphere(0.5f), {1, 1, 1}},      {"cylinder", primitives::cylinder(0.5f, 2), {1, 2, 1}},
      {"capsule", primitives::capsule(0.5f, 2), {1, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh& m = *c.mesh;
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    // Exact comparison works here: equal counts divide to exactly 1, and a single wrong triangle
    // gives less.
    EXPECT_EQ(windingAgreement(m), 1.0f);
    const MeshBounds b = m.bounds();
    EXPECT_NEAR(b.max.x - b.min.x, c.extent.x, 1e-3f);
    EXPECT_NEAR(b.max.y - b.min.y, c.extent.y, 1e-3f);
    EXPECT_NEAR(b.max.z - b.min.z, c.extent.z, 1e-3f);
    // Outward: each normal points away from the centre (or along the plane's up).
    if (std::string(c.name) != "plane") {
      // Relies on the shapes being centred on the origin, so that a position is also the direction
      // away from the centre. A box corner at (1, 0.5, 1.5) with normal (1, 0, 0) gives 1.
      for (std::size_t i = 0; i < m.positions.size(); ++i) EXPECT_GE(glm::dot(m.normals[i], m.positions[i]), -1e-4f);
    }
  }
}

// A glTF file with one triangle in a node moved to +X, with custom properties.
void writeTriangleGltf(const std::filesystem::path& file) {
  // Three positions (0,0,0) (1,0,0) (0,1,0) then indices 0 1 2 (uint16 + pad).
  const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // The fourth index only pads the buffer: 36 bytes of positions and 8 of indices make its 44,
  // while the index view covers just the first 6.
  const std::uint16_t idx[4] = {0, 1, 2, 0};
  std::string bytes(reinterpret_cast<const char*>(pos), sizeof(pos));
  bytes.append(reinterpret_cast<const char*>(idx), sizeof(idx));
  // Embedding the buffer as base64 keeps the model in one file, with no separate binary beside it.
  const std::string enc = hush::testing::GltfBuilder::base64(bytes);
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // the caller loads it.
  std::ofstream(file) << R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "Shelf", "mesh": 0, "translation": [2, 0, 0], "extras": {"surface": "wood", "weight": 3}}],
  "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
  "materials": [{"name": "Red", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
  "buffers": [{"byteLength": 44, "uri": "data:application/octet-stream;base64,)" +
                             enc + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}]
})";
}

TEST(GltfModelTest, LoadsNodesWithCustomPropertiesIntoOurHandedness) {
  const hush::testing::TempLevel folder;
  const auto file = folder.folder() / "triangle.gltf";
  writeTriangleGltf(file);
  auto model = GltfModel::load(file);
  ASSERT_EQ(model->nodes.size(), 1u);
  const GltfNode& n = model->nodes[0];
  EXPECT_EQ(n.name, "Shelf");
  EXPECT_EQ(n.extras.at("surface"), "wood");
  EXPECT_EQ(n.extras.at("weight"), 3);
  // glTF's +X is the model's left; ours is right.
  EXPECT_FLOAT_EQ(n.translation.x, -2.0f);
  // The file holds positions but no normals, so those checked below come from the loader.
  const Mesh& m = *model->meshes.at(0);
  ASSERT_EQ(m.positions.size(), 3u);
  EXPECT_FLOAT_EQ(m.positions[1].x, -1.0f);
  ASSERT_EQ(m.materials.size(), 1u);
  EXPECT_FLOAT_EQ(m.materials[0].baseColor.r, 1.0f);
  EXPECT_FLOAT_EQ(m.materials[0].baseColor.g, 0.0f);
  // The triangle faced +Z in glTF (towards a viewer at +Z); mirrored it still
  // faces +Z and its winding agrees with its normal.
  EXPECT_GT(m.normals[0].z, 0.9f);
  // The edges (-1, 0, 0) and (0, 1, 0) have the cross product (0, 0, -1), opposite to the normal
  // as windingAgreement wants. Swapping two indices while loading would turn the result into 0.
  EXPECT_EQ(windingAgreement(m), 1.0f);

  auto flat = AssetLoaders::load<Mesh>(file);
  ASSERT_TRUE(flat);
  // Loaded as a plain mesh, the node's translation is applied to the vertices: x runs from -2 - 1
  // = -3 to -2 + 0 = -2.
  EXPECT_FLOAT_EQ(flat->bounds().min.x, -3.0f);
  EXPECT_FLOAT_EQ(flat->bounds().max.x, -2.0f);
}

TEST(GltfModelTest, UnreadableFileIsRefusedWithAReason) {
  const hush::testing::TempLevel folder;
  const auto file = folder.folder() / "broken.gltf";
  std::ofstream(file) << "{ not json";
  // Only the exception's type is checked, so the wording of the reason is free to change.
  EXPECT_THROW(GltfModel::load(file), std::runtime_error);
}

}  // namespace
