#pragma once
// Owns the level's navigation mesh and moves every agent over it, once a
// frame before animation advances.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/math/Math.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"

namespace hush {

class NavAgent;

class NavigationSystem : public WorldSystem {
 public:
  explicit NavigationSystem(std::filesystem::path cacheFolder = {});
  ~NavigationSystem() override;

  bool runsIn(FrameStage stage) const override { return stage == FrameStage::Animation; }
  void run(FrameStage stage, World& world) override;
  int order() const override { return 0; }

  // The mesh, baked on first use from the world's geometry. Null when the
  // level has nothing walkable (logged once).
  NavMesh* mesh(World& world);
  void setMesh(std::unique_ptr<NavMesh> mesh);
  // Where geometry comes from; the default collects the static colliders.
  using GeometrySource = std::function<void(World&, NavGeometry&, int layerMask)>;
  void setGeometrySource(GeometrySource source) { source_ = std::move(source); }
  void rebake() { mesh_.reset(); triedBake_ = false; }

  // The nearest point of the mesh within radius; nothing when none is that close.
  static std::optional<Vec3> nearestPoint(World& world, const Vec3& position, float radius);

  void add(NavAgent& agent);
  void remove(NavAgent& agent);

 private:
  void bake(World& world);
  void ensureCrowd(World& world);
  void addToCrowd(NavAgent& agent);
  void updateAgent(NavAgent& agent, float dt);

  std::filesystem::path cacheFolder_;
  GeometrySource source_;
  std::unique_ptr<NavMesh> mesh_;
  bool triedBake_ = false;
  struct Crowd;
  std::unique_ptr<Crowd> crowd_;
  std::vector<NavAgent*> agents_;
};

}  // namespace hush
