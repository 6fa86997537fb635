#pragma once
// Draws a skinned mesh (a glTF mesh with a skin) posed by its joint objects,
// which the animator moves. The pose is computed on the processor after
// animation, each frame the joints moved; `mesh` is the bind pose as level
// data gives it, drawnMesh() the pose.

#include <memory>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/level/GltfModel.h"
#include "engine/render/MeshRenderer.h"

namespace hush {

class SkinnedMeshRenderer : public MeshRenderer {
 public:
  std::shared_ptr<GltfSkin> skin;
  std::vector<Ref<SceneObject>> joints;  // one per joint of the skin, in its order

  // Poses the mesh from the joints' placement now.
  void updatePose();
  const std::shared_ptr<Mesh>& bindMesh() const { return bind_; }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  std::shared_ptr<Mesh> bind_;
  std::vector<Mat4> lastPalette_;
};

// Poses every enabled skinned renderer after the animation stage.
class SkinningSystem : public WorldSystem {
 public:
  bool runsIn(FrameStage stage) const override { return stage == FrameStage::Animation; }
  void run(FrameStage stage, World& world) override;
  int order() const override { return 200; }  // after the animator

  void add(SkinnedMeshRenderer& r);
  void remove(SkinnedMeshRenderer& r);

 private:
  std::vector<SkinnedMeshRenderer*> renderers_;
};

}  // namespace hush
