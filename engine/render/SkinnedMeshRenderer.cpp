/*
 * Deforms a mesh on the processor to follow its joints. Enabled renderers register with
 * SkinningSystem, which calls updatePose() on each in the animation stage; that builds one matrix
 * per joint and replaces `mesh` with the skinned result.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>

#include "engine/anim/Skinning.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace hush {

void SkinnedMeshRenderer::onEnable() {
  MeshRenderer::onEnable();
  if (auto* sys = world().system<SkinningSystem>()) sys->add(*this);
  updatePose();
}

void SkinnedMeshRenderer::onDisable() {
  MeshRenderer::onDisable();
  if (auto* sys = world().system<SkinningSystem>()) sys->remove(*this);
}

void SkinnedMeshRenderer::updatePose() {
  // Kept from the first call on, because `mesh` is overwritten below and skinning an already posed
  // mesh would add up the deformations.
  if (!bind_) bind_ = mesh;  // the level's mesh is the bind pose
  if (!bind_ || !skin) return;
  const Mat4 toMesh = transform().worldToLocal();
  // Each matrix takes a bind-pose vertex into its joint's space, out to the world and back into
  // this object's space. Joints that are missing keep the identity.
  std::vector<Mat4> palette(skin->joints.size(), Mat4(1.0f));
  for (std::size_t j = 0; j < palette.size() && j < joints.size(); ++j)
    if (SceneObject* joint = joints[j].get())
      palette[j] = toMesh * joint->transform().localToWorld() *
                   (j < skin->inverseBind.size() ? skin->inverseBind[j] : Mat4(1.0f));
  if (palette == lastPalette_) return;  // still in the same pose
  lastPalette_ = palette;
  mesh = skinMesh(*bind_, palette);
}

void SkinningSystem::run(FrameStage, World&) {
  // Runs over a copy, so add() or remove() during an update cannot invalidate the loop.
  for (SkinnedMeshRenderer* r : std::vector(renderers_)) r->updatePose();
}

void SkinningSystem::add(SkinnedMeshRenderer& r) {
  if (std::find(renderers_.begin(), renderers_.end(), &r) == renderers_.end()) renderers_.push_back(&r);
}

void SkinningSystem::remove(SkinnedMeshRenderer& r) {
  renderers_.erase(std::remove(renderers_.begin(), renderers_.end(), &r), renderers_.end());
}

HUSH_REGISTER_TYPES(registerSkinnedMeshRenderer) {
  registry.component<SkinnedMeshRenderer, MeshRenderer>("SkinnedMeshRenderer")
      .field("skin", &SkinnedMeshRenderer::skin)
      .field("joints", &SkinnedMeshRenderer::joints);
}

HUSH_INSTALL_SYSTEMS(installSkinning, 310) { world.addSystem<SkinningSystem>(); }

}  // namespace hush
