#pragma once
// Meshes of the primitive shapes, centred on the origin, with normals and
// uvs. Sizes follow what level designers expect: a unit box, a unit plane
// facing up, and a sphere, cylinder and capsule of diameter 1 (cylinder and
// capsule 2 high, standing on Y).

#include <memory>

#include "engine/level/Mesh.h"

namespace hush::primitives {

std::shared_ptr<Mesh> box(const Vec3& size = {1, 1, 1});
std::shared_ptr<Mesh> plane(const Vec2& size = {1, 1});
std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 24, int rings = 16);
std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
std::shared_ptr<Mesh> capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);

// The shared instance of each default-sized shape, built on first use.
enum class Shape { None, Box, Plane, Sphere, Cylinder, Capsule };
std::shared_ptr<const Mesh> shared(Shape shape);

// Normals from the triangles (area weighted, per position); used for meshes
// that come without them.
void computeNormals(Mesh& mesh);
// Turns every triangle so its winding is counter-clockwise seen from the side
// its vertex normals face.
void orientToNormals(Mesh& mesh);

}  // namespace hush::primitives
