#include "engine/level/GltfModel.h"

#include <cstring>
#include <functional>
#include <stdexcept>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include "engine/level/AssetLoaders.h"
#include "engine/level/MeshPrimitives.h"

namespace hush {
namespace {

nlohmann::json toJson(const tinygltf::Value& v) {
  switch (v.Type()) {
    case tinygltf::NULL_TYPE:
      return nullptr;
    case tinygltf::BOOL_TYPE:
      return v.Get<bool>();
    case tinygltf::INT_TYPE:
      return v.Get<int>();
    case tinygltf::REAL_TYPE:
      return v.Get<double>();
    case tinygltf::STRING_TYPE:
      return v.Get<std::string>();
    case tinygltf::ARRAY_TYPE: {
      nlohmann::json a = nlohmann::json::array();
      for (std::size_t i = 0; i < v.ArrayLen(); ++i) a.push_back(toJson(v.Get(static_cast<int>(i))));
      return a;
    }
    case tinygltf::OBJECT_TYPE: {
      nlohmann::json o = nlohmann::json::object();
      for (const std::string& k : v.Keys()) o[k] = toJson(v.Get(k));
      return o;
    }
    default:
      return nullptr;
  }
}

// Reads accessor element i as up to 4 floats (normalised integers scaled).
class AccessorReader {
 public:
  AccessorReader(const tinygltf::Model& model, int index) {
    if (index < 0 || index >= static_cast<int>(model.accessors.size())) throw std::runtime_error("bad accessor index");
    acc_ = &model.accessors[static_cast<std::size_t>(index)];
    if (acc_->bufferView < 0) throw std::runtime_error("sparse or empty accessors are not supported");
    const auto& view = model.bufferViews[static_cast<std::size_t>(acc_->bufferView)];
    const auto& buffer = model.buffers[static_cast<std::size_t>(view.buffer)];
    components_ = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(acc_->type));
    componentSize_ = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(acc_->componentType));
    if (components_ <= 0 || componentSize_ <= 0) throw std::runtime_error("unsupported accessor type");
    stride_ = acc_->ByteStride(view);
    const std::size_t start = view.byteOffset + acc_->byteOffset;
    const std::size_t need = acc_->count == 0 ? 0 : start + (acc_->count - 1) * stride_ + components_ * componentSize_;
    if (need > buffer.data.size()) throw std::runtime_error("accessor runs past its buffer");
    data_ = buffer.data.data() + start;
  }
  std::size_t count() const { return acc_->count; }
  float get(std::size_t i, int c) const {
    const unsigned char* p = data_ + i * stride_ + static_cast<std::size_t>(c * componentSize_);
    switch (acc_->componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        return f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return acc_->normalized ? *p / 255.0f : *p;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return acc_->normalized ? v / 65535.0f : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return static_cast<float>(v);
      }
      default:
        return 0.0f;
    }
  }
  std::uint32_t index(std::size_t i) const {
    const unsigned char* p = data_ + i * stride_;
    switch (acc_->componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return *p;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
      }
      default: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
      }
    }
  }

 private:
  const tinygltf::Accessor* acc_;
  const unsigned char* data_;
  int components_, componentSize_;
  std::size_t stride_;
};

Color colorOf(const std::vector<double>& v, float alphaDefault) {
  Color c;
  if (v.size() >= 3) c = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), alphaDefault};
  if (v.size() >= 4) c.a = static_cast<float>(v[3]);
  return c;
}

// glTF colour factors are linear; our materials hold sRGB like designers type.
float toSrgb(float c) { return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

std::shared_ptr<Mesh> readMesh(const tinygltf::Model& model, const tinygltf::Mesh& src,
                               const std::vector<MeshMaterial>& materials) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = src.name;
  std::vector<int> used(materials.size(), -1);
  for (const tinygltf::Primitive& prim : src.primitives) {
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;  // points and lines are not drawn
    auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) continue;
    AccessorReader p(model, pos->second);
    const auto base = static_cast<std::uint32_t>(mesh->positions.size());
    for (std::size_t i = 0; i < p.count(); ++i) mesh->positions.push_back({-p.get(i, 0), p.get(i, 1), p.get(i, 2)});
    bool hasNormals = false;
    if (auto n = prim.attributes.find("NORMAL"); n != prim.attributes.end()) {
      AccessorReader r(model, n->second);
      if (r.count() == p.count()) {
        hasNormals = true;
        for (std::size_t i = 0; i < r.count(); ++i) mesh->normals.push_back({-r.get(i, 0), r.get(i, 1), r.get(i, 2)});
      }
    }
    if (!hasNormals) mesh->normals.resize(mesh->positions.size(), Vec3(0));
    if (auto t = prim.attributes.find("TEXCOORD_0"); t != prim.attributes.end()) {
      AccessorReader r(model, t->second);
      for (std::size_t i = 0; i < p.count(); ++i)
        mesh->uvs.push_back(i < r.count() ? Vec2{r.get(i, 0), r.get(i, 1)} : Vec2{});
    } else {
      mesh->uvs.resize(mesh->positions.size(), Vec2(0));
    }
    Submesh sub;
    sub.firstIndex = static_cast<std::uint32_t>(mesh->indices.size());
    std::vector<std::uint32_t> idx;
    if (prim.indices >= 0) {
      AccessorReader r(model, prim.indices);
      for (std::size_t i = 0; i < r.count(); ++i) idx.push_back(r.index(i));
    } else {
      for (std::size_t i = 0; i < p.count(); ++i) idx.push_back(static_cast<std::uint32_t>(i));
    }
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
      if (idx[i] >= p.count() || idx[i + 1] >= p.count() || idx[i + 2] >= p.count())
        throw std::runtime_error("triangle index out of range in mesh '" + src.name + "'");
      // Mirroring X together with the change of handedness leaves the winding
      // as seen by a viewer unchanged, so the order stays.
      mesh->indices.push_back(base + idx[i]);
      mesh->indices.push_back(base + idx[i + 1]);
      mesh->indices.push_back(base + idx[i + 2]);
    }
    sub.indexCount = static_cast<std::uint32_t>(mesh->indices.size()) - sub.firstIndex;
    if (prim.material >= 0 && prim.material < static_cast<int>(materials.size())) {
      auto& slot = used[static_cast<std::size_t>(prim.material)];
      if (slot < 0) {
        slot = static_cast<int>(mesh->materials.size());
        mesh->materials.push_back(materials[static_cast<std::size_t>(prim.material)]);
      }
      sub.material = slot;
    }
    mesh->submeshes.push_back(sub);
  }
  bool missingNormals = false;
  for (const Vec3& n : mesh->normals) missingNormals |= (n == Vec3(0));
  if (missingNormals) primitives::computeNormals(*mesh);
  return mesh;
}

}  // namespace

std::shared_ptr<GltfModel> GltfModel::load(const std::filesystem::path& file) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string err, warn;
  const std::string ext = file.extension().string();
  const bool ok = (ext == ".glb" || ext == ".GLB") ? loader.LoadBinaryFromFile(&model, &err, &warn, file.string())
                                                   : loader.LoadASCIIFromFile(&model, &err, &warn, file.string());
  if (!ok)
    throw std::runtime_error("not a readable glTF file (" + (err.empty() ? std::string("unknown error") : err) + ")");

  std::vector<MeshMaterial> materials;
  std::vector<std::shared_ptr<Image>> images(model.images.size());
  for (std::size_t i = 0; i < model.images.size(); ++i) {
    const auto& src = model.images[i];
    if (src.width <= 0 || src.height <= 0 || src.component != 4 || src.bits != 8) continue;
    auto img = std::make_shared<Image>(src.width, src.height);
    if (src.image.size() == img->pixels().size()) std::memcpy(img->pixels().data(), src.image.data(), src.image.size());
    images[i] = img;
  }
  for (const auto& m : model.materials) {
    MeshMaterial mm;
    mm.name = m.name;
    Color base = colorOf(m.pbrMetallicRoughness.baseColorFactor, 1.0f);
    mm.baseColor = {toSrgb(base.r), toSrgb(base.g), toSrgb(base.b), base.a};
    Color em = colorOf(m.emissiveFactor, 1.0f);
    mm.emission = {toSrgb(em.r), toSrgb(em.g), toSrgb(em.b), 1.0f};
    const int tex = m.pbrMetallicRoughness.baseColorTexture.index;
    if (tex >= 0 && tex < static_cast<int>(model.textures.size())) {
      const int src = model.textures[static_cast<std::size_t>(tex)].source;
      if (src >= 0 && src < static_cast<int>(images.size())) mm.texture = images[static_cast<std::size_t>(src)];
    }
    materials.push_back(std::move(mm));
  }

  auto out = std::make_shared<GltfModel>();
  for (const auto& m : model.meshes) out->meshes.push_back(readMesh(model, m, materials));
  out->nodes.resize(model.nodes.size());
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    const auto& src = model.nodes[i];
    GltfNode& n = out->nodes[i];
    n.name = src.name;
    n.mesh = src.mesh;
    n.children = src.children;
    n.extras = toJson(src.extras);
    if (src.matrix.size() == 16) {
      Mat4 m;
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(src.matrix[static_cast<std::size_t>(c * 4 + r)]);
      n.translation = Vec3(m[3]);
      n.scale = {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
      const glm::mat3 rot{Vec3(m[0]) / n.scale.x, Vec3(m[1]) / n.scale.y, Vec3(m[2]) / n.scale.z};
      n.rotation = glm::quat_cast(rot);
    } else {
      if (src.translation.size() == 3)
        n.translation = {static_cast<float>(src.translation[0]), static_cast<float>(src.translation[1]),
                         static_cast<float>(src.translation[2])};
      if (src.rotation.size() == 4)
        n.rotation = Quat(static_cast<float>(src.rotation[3]), static_cast<float>(src.rotation[0]),
                          static_cast<float>(src.rotation[1]), static_cast<float>(src.rotation[2]));
      if (src.scale.size() == 3)
        n.scale = {static_cast<float>(src.scale[0]), static_cast<float>(src.scale[1]),
                   static_cast<float>(src.scale[2])};
    }
    // Mirror X: the translation's x flips, the rotation's y and z flip.
    n.translation.x = -n.translation.x;
    n.rotation = Quat(n.rotation.w, n.rotation.x, -n.rotation.y, -n.rotation.z);
  }
  for (std::size_t i = 0; i < out->nodes.size(); ++i)
    for (int c : out->nodes[i].children)
      if (c >= 0 && c < static_cast<int>(out->nodes.size()))
        out->nodes[static_cast<std::size_t>(c)].parent = static_cast<int>(i);
  const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
  if (scene < static_cast<int>(model.scenes.size())) {
    out->roots = model.scenes[static_cast<std::size_t>(scene)].nodes;
  } else {
    for (std::size_t i = 0; i < out->nodes.size(); ++i)
      if (out->nodes[i].parent < 0) out->roots.push_back(static_cast<int>(i));
  }
  return out;
}

Mat4 GltfModel::modelTransform(int node) const {
  Mat4 m(1.0f);
  for (int n = node; n >= 0; n = nodes[static_cast<std::size_t>(n)].parent) {
    const GltfNode& g = nodes[static_cast<std::size_t>(n)];
    m = math::trs(g.translation, g.rotation, g.scale) * m;
  }
  return m;
}

std::shared_ptr<Mesh> GltfModel::flatten() const {
  auto out = std::make_shared<Mesh>();
  std::function<void(int)> visit = [&](int n) {
    if (n < 0 || n >= static_cast<int>(nodes.size())) return;
    const GltfNode& g = nodes[static_cast<std::size_t>(n)];
    if (g.mesh >= 0 && g.mesh < static_cast<int>(meshes.size())) {
      const Mesh& src = *meshes[static_cast<std::size_t>(g.mesh)];
      const Mat4 m = modelTransform(n);
      const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
      const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
      const auto base = static_cast<std::uint32_t>(out->positions.size());
      const auto matBase = static_cast<int>(out->materials.size());
      for (std::size_t i = 0; i < src.positions.size(); ++i) {
        out->positions.push_back(Vec3(m * Vec4(src.positions[i], 1.0f)));
        out->normals.push_back(glm::normalize(nm * src.normals[i]));
        out->uvs.push_back(i < src.uvs.size() ? src.uvs[i] : Vec2(0));
      }
      out->materials.insert(out->materials.end(), src.materials.begin(), src.materials.end());
      for (const Submesh& s : src.submeshes) {
        Submesh d{static_cast<std::uint32_t>(out->indices.size()), s.indexCount,
                  s.material < 0 ? -1 : matBase + s.material};
        for (std::uint32_t i = 0; i + 2 < s.indexCount; i += 3) {
          const std::uint32_t* t = &src.indices[s.firstIndex + i];
          out->indices.push_back(base + t[0]);
          out->indices.push_back(base + (mirrored ? t[2] : t[1]));
          out->indices.push_back(base + (mirrored ? t[1] : t[2]));
        }
        out->submeshes.push_back(d);
      }
    }
    for (int c : g.children) visit(c);
  };
  for (int r : roots) visit(r);
  if (!roots.empty()) out->name = nodes[static_cast<std::size_t>(roots.front())].name;
  return out;
}

namespace {
std::shared_ptr<Mesh> loadMeshFile(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  if (ext != ".gltf" && ext != ".glb") throw std::runtime_error("meshes are read from .gltf or .glb files");
  return GltfModel::load(file)->flatten();
}
}  // namespace

HUSH_REGISTER_ASSET_LOADER(GltfModel, GltfModel::load)
HUSH_REGISTER_ASSET_LOADER(Mesh, loadMeshFile)

}  // namespace hush
