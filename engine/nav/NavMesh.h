#pragma once
// A baked navigation mesh (one tile) with its queries. The Detour types stay
// inside the module.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Math.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshSettings.h"

namespace hush {

class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Bakes from triangles; returns an empty pointer and sets error on failure.
  static std::unique_ptr<NavMesh> bake(const NavGeometry& geometry, const NavMeshSettings& settings,
                                       std::string* error = nullptr);
  // From data that bake produced (see data()).
  static std::unique_ptr<NavMesh> fromData(const std::vector<std::uint8_t>& data, std::string* error = nullptr);
  const std::vector<std::uint8_t>& data() const { return data_; }

  // The nearest point of the mesh within radius of position; nothing when
  // the closest point is farther than radius.
  std::optional<Vec3> nearestPoint(const Vec3& position, float radius) const;
  // The nearest point of the mesh on a polygon that reaches into the box
  // centre +- halfExtents (a point may lie just outside the box); nothing
  // when no polygon does.
  std::optional<Vec3> nearestPointInBox(const Vec3& centre, const Vec3& halfExtents) const;
  // Corner points of the shortest path, start and end included; empty when
  // either end is off the mesh.
  std::vector<Vec3> findPath(const Vec3& from, const Vec3& to) const;
  int polygonCount() const;
  // Every polygon's outline, for drawing the mesh as a wireframe.
  std::vector<std::pair<Vec3, Vec3>> edges() const;

  // For the agents: the Detour objects behind the mesh.
  void* detourMesh() const;
  void* detourQuery() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<std::uint8_t> data_;
};

}  // namespace hush
