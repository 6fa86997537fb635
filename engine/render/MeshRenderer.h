#pragma once
// Draws a mesh (a mesh asset, or a primitive shape when no mesh is set)
// with a material at its object's placement.

#include <memory>

#include "engine/core/Component.h"
#include "engine/level/Mesh.h"
#include "engine/level/MeshPrimitives.h"
#include "engine/math/Math.h"
#include "engine/reflect/Codec.h"

namespace hush {

struct Material {
  Color baseColor{1, 1, 1, 1};     // sRGB; tints the mesh's own material colour
  std::shared_ptr<Image> texture;  // replaces the mesh's own texture when set
  Vec2 tiling{1, 1};
  Color emission{0, 0, 0, 1};  // sRGB, added unlit
  float emissionIntensity = 1.0f;
  float specular = 0.2f;  // strength of the highlight
  float smoothness = 0.4f;
};

class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  primitives::Shape primitive = primitives::Shape::Box;
  Material material;
  bool castShadows = true;

  // The mesh drawn: the asset when set, otherwise the primitive's.
  std::shared_ptr<const Mesh> drawnMesh() const;
  // Whether it draws that primitive shape (no mesh asset set).
  bool drawsPrimitive(primitives::Shape shape) const { return !mesh && primitive == shape; }

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace hush

// Level data writes a material inline ({"baseColor": ...}), as the path of a
// shared material file ("materials/wall.json"), or as a shared file with
// changes ({"file": "materials/wall.json", "tiling": [4, 2]}).
template <>
struct hush::reflect::Codec<hush::Material> {
  static constexpr bool supported = true;
  static std::string kind() { return "Material"; }
  static void read(hush::Material& v, const Json& j, ReadContext& ctx);
  static void remap(hush::Material&, const RemapMap&) {}
  static void digest(const hush::Material& v, DigestWriter& w) {
    digestRecord(&v, RecordInfo<hush::Material>::fields(), w);
  }
};
HUSH_REFLECT_ENUM(hush::primitives::Shape, {"None", hush::primitives::Shape::None},
                  {"Box", hush::primitives::Shape::Box}, {"Plane", hush::primitives::Shape::Plane},
                  {"Sphere", hush::primitives::Shape::Sphere}, {"Cylinder", hush::primitives::Shape::Cylinder},
                  {"Capsule", hush::primitives::Shape::Capsule})
