// A skinned mesh is drawn where its joints put it.

#include "RenderFixture.h"
#include "engine/level/MeshPrimitives.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace hush::test {
namespace {

using SkinnedRenderTest = RenderFixture;

TEST_F(SkinnedRenderTest, TheDrawnMeshFollowsItsJoint) {
  world.addSystem<SkinningSystem>();
  addCamera({0, 0, -4});
  SceneObject& bone = world.createObject("Bone");
  SceneObject& body = world.createObject("Body");
  auto& r = body.addComponent<SkinnedMeshRenderer>();
  auto mesh = std::make_shared<Mesh>(*primitives::box({1, 1, 1}));
  mesh->joints.assign(mesh->positions.size(), Vec4(0));
  mesh->weights.assign(mesh->positions.size(), Vec4(1, 0, 0, 0));
  r.mesh = mesh;
  r.skin = std::make_shared<GltfSkin>(GltfSkin{"Skin", {0}, {Mat4(1.0f)}});
  r.joints = {&bone};
  r.material.baseColor = {0, 0, 0, 1};
  r.material.emission = {1, 1, 1, 1};
  r.castShadows = false;

  auto first = frame();
  EXPECT_GT(luminance(*first, kWidth / 2, kHeight / 2), 0.8f);
  // The joint moves 1.5 m to the right: so does the drawn box.
  bone.transform().setPosition({1.5f, 0, 0});
  auto moved = frame();
  EXPECT_LT(luminance(*moved, kWidth / 2, kHeight / 2), 0.2f);
  EXPECT_GT(luminance(*moved, kWidth / 2 + 45, kHeight / 2), 0.8f);
  EXPECT_EQ(r.bindMesh(), mesh);  // the bind pose stays as given
}

}  // namespace
}  // namespace hush::test
