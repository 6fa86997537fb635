/*
 * Keeps a renderer in the render lists from enable to disable, and resolves which mesh it draws.
 * It also registers the fields of Material and MeshRenderer under the names level data uses.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderLists.h"

namespace hush {

void MeshRenderer::onEnable() { render::RenderLists::enlist(*this); }
void MeshRenderer::onDisable() { render::RenderLists::delist(*this); }

// The result shares ownership, so a caller holding it keeps the mesh alive even if `mesh` is
// reassigned.
std::shared_ptr<const Mesh> MeshRenderer::drawnMesh() const {
  if (mesh) return mesh;
  return primitives::shared(primitive);
}

HUSH_REGISTER_TYPES(registerMeshRendererTypes) {
  // These strings are the keys written in level and material files, so renaming one breaks
  // existing data.
  reflect::record<Material>("Material")
      .field("baseColor", &Material::baseColor)
      .field("texture", &Material::texture)
      .field("tiling", &Material::tiling)
      .field("emission", &Material::emission)
      .field("emissionIntensity", &Material::emissionIntensity)
      .field("specular", &Material::specular)
      .field("smoothness", &Material::smoothness);
  registry.component<MeshRenderer>("MeshRenderer")
      .field("mesh", &MeshRenderer::mesh)
      .field("primitive", &MeshRenderer::primitive)
      .field("material", &MeshRenderer::material)
      .field("castShadows", &MeshRenderer::castShadows);
}

}  // namespace hush
