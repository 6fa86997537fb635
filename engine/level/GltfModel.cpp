/*
 * Turns a .gltf or .glb file into the engine's meshes, materials, nodes, skins and clips. Loading
 * reads the whole file into memory, has gltf::check test the JSON, and only then lets tinygltf
 * decode it, with file access confined to the model's folder. Accessors are read through
 * AccessorReader, which compares them with the bytes actually loaded. X is mirrored on the way in
 * for positions, normals, transforms and keys, so a change to one of these conversions needs the
 * others changed too. The registrations at the end offer the model, its parts and a flattened mesh
 * to level data.
 */
#include "engine/level/GltfModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include "engine/level/AssetLoaders.h"
#include "engine/level/GltfCheck.h"
#include "engine/level/MeshPrimitives.h"

namespace hush {
namespace {

// What an accessor is read as: each use takes one element type.
enum class Use { Position, Normal, TexCoord, Index, Joints, Weights, Matrix, Time, Vec3Key, QuatKey };

const char* useName(Use u) {
  switch (u) {
    case Use::Position:
      return "POSITION (VEC3 of floats)";
    case Use::Normal:
      return "NORMAL (VEC3 of floats)";
    case Use::TexCoord:
      return "TEXCOORD_0 (VEC2 of floats or normalised bytes or shorts)";
    case Use::Index:
      return "indices (SCALAR of unsigned bytes, shorts or ints)";
    case Use::Joints:
      return "JOINTS_0 (VEC4 of unsigned bytes or shorts)";
    case Use::Weights:
      return "WEIGHTS_0 (VEC4 of floats or normalised bytes or shorts)";
    case Use::Matrix:
      return "inverse bind matrices (MAT4 of floats)";
    case Use::Time:
      return "key times (SCALAR of floats)";
    case Use::Vec3Key:
      return "translation or scale keys (VEC3 of floats)";
    case Use::QuatKey:
      return "rotation keys (VEC4 of floats)";
  }
  return "";
}

// Lets through only the types that get and index can decode. A type added here needs a case there
// as well, since get returns 0 for a component type it doesn't know. Joint numbers must not be
// normalised, because dividing by 255 would destroy them; byte texture coordinates must be, to
// land in 0 to 1.
bool fits(Use use, int type, int component, bool normalized) {
  const bool f = component == TINYGLTF_COMPONENT_TYPE_FLOAT;
  const bool smallNorm = normalized && (component == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                                        component == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
  switch (use) {
    case Use::Position:
    case Use::Normal:
    case Use::Vec3Key:
      return type == TINYGLTF_TYPE_VEC3 && f;
    case Use::TexCoord:
      return type == TINYGLTF_TYPE_VEC2 && (f || smallNorm);
    case Use::Index:
      return type == TINYGLTF_TYPE_SCALAR &&
             (component == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
              component == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT || component == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
    case Use::Joints:
      return type == TINYGLTF_TYPE_VEC4 && !normalized &&
             (component == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
              component == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    case Use::Weights:
      return type == TINYGLTF_TYPE_VEC4 && (f || smallNorm);
    case Use::Matrix:
      return type == TINYGLTF_TYPE_MAT4 && f;
    case Use::Time:
      return type == TINYGLTF_TYPE_SCALAR && f;
    case Use::QuatKey:
      return type == TINYGLTF_TYPE_VEC4 && f;
  }
  return false;
}

// Reads accessor elements, checked against the use and the loaded bytes.
class AccessorReader {
 public:
  // Throws unless the accessor exists, suits the use and lies within both its view and the loaded
  // buffer. After that get and index read without testing i, so callers must keep it below
  // count().
  AccessorReader(const tinygltf::Model& model, int index, Use use, const std::string& where) {
    const std::string at = where + ": accessors[" + std::to_string(index) + "]";
    if (index < 0 || index >= static_cast<int>(model.accessors.size()))
      throw std::runtime_error(at + ": no such accessor");
    acc_ = &model.accessors[static_cast<std::size_t>(index)];
    if (!fits(use, acc_->type, acc_->componentType, acc_->normalized))
      throw std::runtime_error(at + ": cannot be read as " + useName(use));
    // The JSON was checked; the bytes loaded for the buffer are checked here.
    const auto& view = model.bufferViews.at(static_cast<std::size_t>(acc_->bufferView));
    const auto& buffer = model.buffers.at(static_cast<std::size_t>(view.buffer));
    components_ = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(acc_->type));
    componentSize_ = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(acc_->componentType));
    const std::uint64_t element = std::uint64_t(components_) * std::uint64_t(componentSize_);
    stride_ = view.byteStride ? view.byteStride : element;
    // With a view at byte 100, an accessor offset of 12 and 10 elements of 12 bytes at stride 24,
    // start is 112 and end is 112 + 9 * 24 + 12 = 340, which the loaded buffer must reach. The
    // second sum below, 12 + 216 + 12 = 240, must fit the view.
    const std::uint64_t start = std::uint64_t(view.byteOffset) + acc_->byteOffset;
    const std::uint64_t end = start + (std::uint64_t(acc_->count) - 1) * stride_ + element;
    // A count of 0 makes count - 1 wrap in the sums above; testing it here refuses the accessor
    // whatever they gave.
    if (acc_->count == 0 || stride_ < element || end > buffer.data.size() ||
        acc_->byteOffset + (std::uint64_t(acc_->count) - 1) * stride_ + element > view.byteLength)
      throw std::runtime_error(at + ": runs past its buffer");
    data_ = buffer.data.data() + start;
  }
  std::size_t count() const { return acc_->count; }
  // Component c of element i as a float: with stride 24 and 4-byte components, component 1 of
  // element 2 sits 2 * 24 + 4 = 52 bytes in. Wider values are copied out with memcpy because the
  // bytes may not be aligned for their type.
  float get(std::size_t i, int c) const {
    const unsigned char* p = data_ + i * stride_ + static_cast<std::size_t>(c * componentSize_);
    switch (acc_->componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        // An infinity or NaN from the file becomes 0, so it can't spread through later arithmetic.
        return std::isfinite(f) ? f : 0.0f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return acc_->normalized ? *p / 255.0f : *p;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return acc_->normalized ? v / 65535.0f : v;
      }
      default:
        return 0.0f;
    }
  }
  // For accessors opened as Use::Index. The default case reads four bytes, which holds because
  // fits admits just unsigned bytes, shorts and ints for that use.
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
  // Both pointers lead into the model given to the constructor, which must outlive the reader and
  // keep its buffers unchanged.
  const tinygltf::Accessor* acc_;
  const unsigned char* data_;
  int components_, componentSize_;
  std::uint64_t stride_;
};

Color colorOf(const std::vector<double>& v, float alphaDefault) {
  Color c;
  if (v.size() >= 3) c = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), alphaDefault};
  if (v.size() >= 4) c.a = static_cast<float>(v[3]);
  return c;
}

// glTF colour factors are linear; our materials hold sRGB like designers type.
float toSrgb(float c) { return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

// Joins the triangle primitives of one glTF mesh into a single Mesh with shared vertex arrays, one
// submesh for each primitive kept. Positions, normals and texture coordinates grow in step, and
// joints and weights too once one primitive has them, so a vertex number means the same vertex in
// each array.
std::shared_ptr<Mesh> readMesh(const tinygltf::Model& model, std::size_t meshIndex,
                               const std::vector<MeshMaterial>& materials) {
  const tinygltf::Mesh& src = model.meshes[meshIndex];
  auto mesh = std::make_shared<Mesh>();
  mesh->name = src.name;
  // Maps a model material to its slot in this mesh, -1 until it is first used. Primitives with
  // materials 5, 2 and 5 get slots 0, 1 and 0, and the mesh holds two materials.
  std::vector<int> used(materials.size(), -1);
  for (std::size_t pi = 0; pi < src.primitives.size(); ++pi) {
    const tinygltf::Primitive& prim = src.primitives[pi];
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;  // points and lines are not drawn
    auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) continue;
    const std::string where = "meshes[" + std::to_string(meshIndex) + "]" +
                              (src.name.empty() ? "" : " \"" + src.name + "\"") + ": primitives[" + std::to_string(pi) +
                              "]";
    AccessorReader p(model, pos->second, Use::Position, where + ".attributes.POSITION");
    // The primitive's indices count from its own first vertex, so base is added to each. Capping
    // the total at 2^31 keeps base plus index inside 32 bits.
    const auto base = static_cast<std::uint32_t>(mesh->positions.size());
    if (std::uint64_t(base) + p.count() > std::uint64_t(1) << 31)
      throw std::runtime_error(where + ": too many vertices");
    // An attribute with more or fewer elements than there are positions would shift the data of
    // the primitives after it.
    auto sameCount = [&](const AccessorReader& r, const char* name) {
      if (r.count() != p.count())
        throw std::runtime_error(where + ".attributes." + name + ": " + std::to_string(r.count()) + " elements for " +
                                 std::to_string(p.count()) + " positions");
    };
    for (std::size_t i = 0; i < p.count(); ++i) mesh->positions.push_back({-p.get(i, 0), p.get(i, 1), p.get(i, 2)});
    if (auto n = prim.attributes.find("NORMAL"); n != prim.attributes.end()) {
      AccessorReader r(model, n->second, Use::Normal, where + ".attributes.NORMAL");
      sameCount(r, "NORMAL");
      for (std::size_t i = 0; i < r.count(); ++i) mesh->normals.push_back({-r.get(i, 0), r.get(i, 1), r.get(i, 2)});
    } else {
      // Zero marks a normal as missing; the test after the loop finds it.
      mesh->normals.resize(mesh->positions.size(), Vec3(0));
    }
    if (auto t = prim.attributes.find("TEXCOORD_0"); t != prim.attributes.end()) {
      AccessorReader r(model, t->second, Use::TexCoord, where + ".attributes.TEXCOORD_0");
      sameCount(r, "TEXCOORD_0");
      for (std::size_t i = 0; i < p.count(); ++i) mesh->uvs.push_back(Vec2{r.get(i, 0), r.get(i, 1)});
    } else {
      mesh->uvs.resize(mesh->positions.size(), Vec2(0));
    }
    auto joints = prim.attributes.find("JOINTS_0");
    auto weights = prim.attributes.find("WEIGHTS_0");
    if ((joints == prim.attributes.end()) != (weights == prim.attributes.end()))
      throw std::runtime_error(where + ".attributes: JOINTS_0 and WEIGHTS_0 come together");
    if (joints != prim.attributes.end()) {
      AccessorReader j(model, joints->second, Use::Joints, where + ".attributes.JOINTS_0");
      AccessorReader w(model, weights->second, Use::Weights, where + ".attributes.WEIGHTS_0");
      sameCount(j, "JOINTS_0");
      sameCount(w, "WEIGHTS_0");
      // Earlier primitives without a skin have no entries yet, so the arrays are padded up to this
      // one's first vertex. After 100 unskinned vertices, 50 skinned ones bring the length from 0
      // to 100 and then to 150.
      mesh->joints.resize(base);
      mesh->weights.resize(base);
      for (std::size_t i = 0; i < p.count(); ++i) {
        mesh->joints.push_back({j.get(i, 0), j.get(i, 1), j.get(i, 2), j.get(i, 3)});
        mesh->weights.push_back({w.get(i, 0), w.get(i, 1), w.get(i, 2), w.get(i, 3)});
      }
    } else if (!mesh->joints.empty()) {
      mesh->joints.resize(mesh->positions.size());
      mesh->weights.resize(mesh->positions.size());
    }
    Submesh sub;
    sub.firstIndex = static_cast<std::uint32_t>(mesh->indices.size());
    std::vector<std::uint32_t> idx;
    if (prim.indices >= 0) {
      AccessorReader r(model, prim.indices, Use::Index, where + ".indices");
      for (std::size_t i = 0; i < r.count(); ++i) idx.push_back(r.index(i));
    } else {
      for (std::size_t i = 0; i < p.count(); ++i) idx.push_back(static_cast<std::uint32_t>(i));
    }
    // One or two indices left over at the end form no triangle and are dropped: 8 indices give 2
    // triangles.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
      // Tested before base is added; afterwards a number too large could land on a vertex of
      // another primitive.
      if (idx[i] >= p.count() || idx[i + 1] >= p.count() || idx[i + 2] >= p.count())
        throw std::runtime_error(where + ".indices: a triangle names a vertex beyond the " + std::to_string(p.count()) +
                                 " positions");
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
  if (!mesh->joints.empty() && mesh->joints.size() != mesh->positions.size()) {
    mesh->joints.resize(mesh->positions.size());
    mesh->weights.resize(mesh->positions.size());
  }
  // One missing normal is enough to hand the mesh to computeNormals, which runs last, when all
  // triangles are in place.
  bool missingNormals = false;
  for (const Vec3& n : mesh->normals) missingNormals |= (n == Vec3(0));
  if (missingNormals) primitives::computeNormals(*mesh);
  return mesh;
}

// Buffers and images are read only from the model's own folder and below.
struct Confinement {
  std::filesystem::path folder;  // canonical
  std::string refused;           // the last path refused, for the message
};

// canonical resolves links and '..' before the comparison, and it fails for a path that doesn't
// exist. The paths are compared part by part, so with the folder /m/kit the file /m/kit2/a.png is
// outside although the text begins alike. Only a path outside is noted in refused; a missing file
// or a folder within just returns false.
bool inside(const std::string& path, Confinement& c) {
  std::error_code ec;
  const std::filesystem::path canon = std::filesystem::canonical(path, ec);
  if (ec) return false;
  auto [endFolder, endFile] = std::mismatch(c.folder.begin(), c.folder.end(), canon.begin(), canon.end());
  if (endFolder != c.folder.end()) {
    c.refused = path;
    return false;
  }
  return std::filesystem::is_regular_file(canon, ec);
}

// The callbacks capture nothing and reach the confinement through user_data, so c must outlive
// every load made with them.
tinygltf::FsCallbacks confinedFiles(Confinement& c) {
  tinygltf::FsCallbacks fs{};
  fs.FileExists = [](const std::string& path, void* user) {
    std::error_code ec;
    // Say yes to a file outside, so that reading it is refused by name.
    return inside(path, *static_cast<Confinement*>(user)) || std::filesystem::exists(path, ec);
  };
  // No expansion of '~' or variables: a URI names a file and nothing else.
  fs.ExpandFilePath = [](const std::string& path, void*) { return path; };
  fs.ReadWholeFile = [](std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    // Tested again here, because FileExists also says yes to files outside.
    if (!inside(path, *static_cast<Confinement*>(user))) {
      if (err) *err += "'" + path + "' is outside the model's folder or missing";
      return false;
    }
    std::ifstream in(path, std::ios::binary);
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
  };
  fs.WriteWholeFile = [](std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; };
  fs.user_data = &c;
  return fs;
}

// Messages are one line.
std::string oneLine(std::string s) {
  for (char& ch : s)
    if (ch == '\n' || ch == '\r') ch = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

constexpr std::size_t kMaxFileBytes = std::size_t(512) << 20;

std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot be read");
  const auto size = static_cast<std::size_t>(in.tellg());
  if (size > kMaxFileBytes) throw std::runtime_error("larger than 512 MB");
  std::string bytes(size, '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  return bytes;
}

std::uint32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The JSON chunk of a binary glTF file, its header checked.
std::string glbJson(const std::string& bytes) {
  // The file header takes 12 bytes and the first chunk's header 8, so the JSON starts at byte 20.
  // The version is at byte 4, the total length at 8, the chunk's length at 12 and its type at 16.
  if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0) throw std::runtime_error("not a binary glTF file");
  if (le32(bytes, 4) != 2)
    throw std::runtime_error("binary glTF version " + std::to_string(le32(bytes, 4)) + " (2 is read)");
  const std::uint64_t length = le32(bytes, 8), chunk = le32(bytes, 12);
  if (length > bytes.size() || chunk > length - 20 || le32(bytes, 16) != 0x4E4F534Au)
    throw std::runtime_error("binary glTF header or JSON chunk runs past the file");
  return bytes.substr(20, chunk);
}

// glTF's X mirrored into our frame: S m S with S = diag(-1, 1, 1).
Mat4 mirrorX(const Mat4& m) {
  // S is its own inverse, so this takes a point into glTF's frame, applies m and brings it back. A
  // translation of (3, 1, 2) comes out as (-3, 1, 2).
  const Mat4 s = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));
  return s * m * s;
}

void readSkinsAndClips(const tinygltf::Model& model, GltfModel& result) {
  for (std::size_t i = 0; i < model.skins.size(); ++i) {
    const tinygltf::Skin& src = model.skins[i];
    GltfSkin skin;
    skin.name = src.name;
    skin.joints = src.joints;
    // Identity stands in when the file gives no matrices. When it does, there may be more of them
    // than joints but not fewer.
    skin.inverseBind.assign(skin.joints.size(), Mat4(1.0f));
    if (src.inverseBindMatrices >= 0) {
      const std::string where = "skins[" + std::to_string(i) + "].inverseBindMatrices";
      AccessorReader r(model, src.inverseBindMatrices, Use::Matrix, where);
      if (r.count() < skin.joints.size())
        throw std::runtime_error(where + ": " + std::to_string(r.count()) + " matrices for " +
                                 std::to_string(skin.joints.size()) + " joints");
      for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        Mat4 m;
        // Both sides go column by column: number 13 lands in m[3][1], the y of the translation.
        for (int c = 0; c < 16; ++c) m[c / 4][c % 4] = r.get(j, c);
        skin.inverseBind[j] = mirrorX(m);
      }
    }
    result.skins.push_back(std::move(skin));
  }
  for (std::size_t a = 0; a < model.animations.size(); ++a) {
    const tinygltf::Animation& src = model.animations[a];
    GltfClip clip;
    clip.name = src.name.empty() ? "animation " + std::to_string(a) : src.name;
    for (std::size_t c = 0; c < src.channels.size(); ++c) {
      const tinygltf::AnimationChannel& ch = src.channels[c];
      const std::string where = "animations[" + std::to_string(a) + "]: channels[" + std::to_string(c) + "]";
      GltfChannel out;
      out.node = ch.target_node;
      if (ch.target_path == "translation")
        out.path = GltfChannel::Translation;
      else if (ch.target_path == "rotation")
        out.path = GltfChannel::Rotation;
      else if (ch.target_path == "scale")
        out.path = GltfChannel::Scale;
      else
        continue;  // morph weights are not played
      if (out.node < 0) continue;
      const tinygltf::AnimationSampler& sampler = src.samplers.at(static_cast<std::size_t>(ch.sampler));
      if (sampler.interpolation == "CUBICSPLINE")
        throw std::runtime_error(where + ": cubic spline keys are not supported (export linear or step keys)");
      out.step = sampler.interpolation == "STEP";
      AccessorReader times(model, sampler.input, Use::Time, where + ".input");
      AccessorReader values(model, sampler.output, out.path == GltfChannel::Rotation ? Use::QuatKey : Use::Vec3Key,
                            where + ".output");
      // Step and linear keys hold one value for each time; cubic splines, refused above, hold
      // three.
      if (values.count() != times.count())
        throw std::runtime_error(where + ": " + std::to_string(values.count()) + " keys for " +
                                 std::to_string(times.count()) + " times");
      float last = -1.0f;
      for (std::size_t k = 0; k < times.count(); ++k) {
        const float t = times.get(k, 0);
        if (t < last) throw std::runtime_error(where + ".input: key times go backwards");
        last = t;
        out.times.push_back(t);
        Vec4 v{values.get(k, 0), values.get(k, 1), values.get(k, 2),
               out.path == GltfChannel::Rotation ? values.get(k, 3) : 0.0f};
        // The same mirroring as the nodes get: a translation flips x, a rotation flips y and z, a
        // scale stays. A quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0,
        // 0.707).
        if (out.path == GltfChannel::Translation) v.x = -v.x;
        if (out.path == GltfChannel::Rotation) {
          v.y = -v.y;
          v.z = -v.z;
        }
        out.values.push_back(v);
      }
      // Times never decrease, so last is the channel's latest key, and the clip's length grows to
      // that of its longest channel.
      clip.length = std::max(clip.length, last);
      clip.channels.push_back(std::move(out));
    }
    result.clips.push_back(std::move(clip));
  }
}

}  // namespace

std::shared_ptr<GltfModel> GltfModel::load(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  const bool binary = ext == ".glb" || ext == ".GLB";
  const std::string bytes = readBytes(file);
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(binary ? glbJson(bytes) : bytes);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("not valid JSON (" + oneLine(e.what()) + ")");
  }
  // Has to come before tinygltf sees the data; the conversions below also index by numbers that
  // were tested here.
  gltf::check(json);

  Confinement confinement;
  std::error_code ec;
  confinement.folder = std::filesystem::canonical(file.parent_path().empty() ? "." : file.parent_path(), ec);
  if (ec) throw std::runtime_error("cannot resolve the model's folder: " + ec.message());
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks(confinedFiles(confinement));
  tinygltf::Model model;
  std::string err, warn;
  const std::string baseDir = confinement.folder.string();
  const bool ok =
      binary
          ? loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<unsigned>(bytes.size()), baseDir)
          : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), baseDir);
  // Tested before ok and whatever it says, so that a path outside the folder fails the load and is
  // named even if tinygltf itself went on without that file.
  if (!confinement.refused.empty())
    throw std::runtime_error("'" + oneLine(confinement.refused) + "' is outside the model's folder or missing");
  if (!ok)
    throw std::runtime_error("not a readable glTF file (" +
                             (err.empty() ? std::string("unknown error") : oneLine(err)) + ")");

  std::vector<MeshMaterial> materials;
  std::vector<std::shared_ptr<Image>> images(model.images.size());
  for (std::size_t i = 0; i < model.images.size(); ++i) {
    const auto& src = model.images[i];
    // Images that don't have four channels of 8 bits stay null but keep their place, so image
    // numbers still match the file.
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
    // The material names a texture and the texture names an image. The material gets no image if
    // either number is absent, and a null one if the image was skipped above.
    const int tex = m.pbrMetallicRoughness.baseColorTexture.index;
    if (tex >= 0 && tex < static_cast<int>(model.textures.size())) {
      const int src = model.textures[static_cast<std::size_t>(tex)].source;
      if (src >= 0 && src < static_cast<int>(images.size())) mm.texture = images[static_cast<std::size_t>(src)];
    }
    materials.push_back(std::move(mm));
  }

  auto out = std::make_shared<GltfModel>();
  // One entry for each glTF mesh, even if no triangles were kept, so that a node's mesh number is
  // right.
  for (std::size_t i = 0; i < model.meshes.size(); ++i) out->meshes.push_back(readMesh(model, i, materials));
  out->nodes.resize(model.nodes.size());
  for (std::size_t i = 0; i < model.nodes.size(); ++i) {
    const auto& src = model.nodes[i];
    GltfNode& n = out->nodes[i];
    n.name = src.name;
    n.mesh = src.mesh;
    n.skin = src.skin;
    n.children = src.children;
    // Custom properties straight from the checked JSON.
    if (json["nodes"][i].contains("extras")) n.extras = json["nodes"][i]["extras"];
    // A matrix is taken apart: column 3 is the translation, the lengths of columns 0 to 2 are the
    // scale, and what is left after dividing by them is the rotation. A first column of (0, 2, 0)
    // gives scale.x 2 and the direction (0, 1, 0). A zero scale leaves the rotation as it was, as
    // the division would fail.
    if (src.matrix.size() == 16) {
      Mat4 m;
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(src.matrix[static_cast<std::size_t>(c * 4 + r)]);
      n.translation = Vec3(m[3]);
      n.scale = {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
      if (n.scale.x > 0 && n.scale.y > 0 && n.scale.z > 0) {
        const glm::mat3 rot{Vec3(m[0]) / n.scale.x, Vec3(m[1]) / n.scale.y, Vec3(m[2]) / n.scale.z};
        n.rotation = glm::normalize(glm::quat_cast(rot));
      }
    } else {
      if (src.translation.size() == 3)
        n.translation = {static_cast<float>(src.translation[0]), static_cast<float>(src.translation[1]),
                         static_cast<float>(src.translation[2])};
      // glTF stores x, y, z, w while Quat takes w first, hence index 3 before 0.
      if (src.rotation.size() == 4)
        n.rotation = Quat(static_cast<float>(src.rotation[3]), static_cast<float>(src.rotation[0]),
                          static_cast<float>(src.rotation[1]), static_cast<float>(src.rotation[2]));
      if (src.scale.size() == 3)
        n.scale = {static_cast<float>(src.scale[0]), static_cast<float>(src.scale[1]),
                   static_cast<float>(src.scale[2])};
    }
    // A rotation of no length or with values that aren't finite becomes the identity, since
    // normalising it would give no usable rotation. The limit is on the squared length, so it cuts
    // in below a length of one millionth.
    if (!std::isfinite(glm::dot(n.rotation, n.rotation)) || glm::dot(n.rotation, n.rotation) < 1e-12f)
      n.rotation = Quat(1, 0, 0, 0);
    n.rotation = glm::normalize(n.rotation);
    // Mirror X: the translation's x flips, the rotation's y and z flip.
    n.translation.x = -n.translation.x;
    n.rotation = Quat(n.rotation.w, n.rotation.x, -n.rotation.y, -n.rotation.z);
  }
  // The check made every child's parent unique and the trees acyclic.
  for (std::size_t i = 0; i < out->nodes.size(); ++i)
    for (int c : out->nodes[i].children) out->nodes[static_cast<std::size_t>(c)].parent = static_cast<int>(i);
  // Without a default scene the first one is used, and without any scenes each parentless node is
  // a root.
  const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
  if (scene < static_cast<int>(model.scenes.size())) {
    out->roots = model.scenes[static_cast<std::size_t>(scene)].nodes;
  } else {
    for (std::size_t i = 0; i < out->nodes.size(); ++i)
      if (out->nodes[i].parent < 0) out->roots.push_back(static_cast<int>(i));
  }
  readSkinsAndClips(model, *out);
  // Paths climb through parent, so they can only be built once the loop above has set the parents.
  for (GltfClip& clip : out->clips)
    for (GltfChannel& ch : clip.channels) ch.target = out->nodePath(ch.node);
  return out;
}

std::string GltfModel::nodeName(const GltfNode& node, int index) {
  return node.name.empty() ? "Node " + std::to_string(index) : node.name;
}

// Climbs from the node to its root and puts each name in front, giving for instance
// "Robot/Arm/Hand". It ends because the check ruled out cycles; a negative node gives an empty
// path.
std::string GltfModel::nodePath(int node) const {
  std::string path;
  for (int n = node; n >= 0; n = nodes[static_cast<std::size_t>(n)].parent)
    path = nodeName(nodes[static_cast<std::size_t>(n)], n) + (path.empty() ? "" : "/" + path);
  return path;
}

// Each parent's transform goes on the left, so a point is moved by the node first and by the root
// last. A negative node gives the identity.
Mat4 GltfModel::modelTransform(int node) const {
  Mat4 m(1.0f);
  for (int n = node; n >= 0; n = nodes[static_cast<std::size_t>(n)].parent) {
    const GltfNode& g = nodes[static_cast<std::size_t>(n)];
    m = math::trs(g.translation, g.rotation, g.scale) * m;
  }
  return m;
}

// Bakes the chosen scene into one mesh in model space. A mesh that two nodes use is written twice,
// materials included, and joints and weights are not carried over, so the result has no skin.
std::shared_ptr<Mesh> GltfModel::flatten() const {
  auto out = std::make_shared<Mesh>();
  // Depth first without recursion: node trees come from outside.
  std::vector<int> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    const int n = stack.back();
    stack.pop_back();
    const GltfNode& g = nodes[static_cast<std::size_t>(n)];
    if (g.mesh >= 0 && g.mesh < static_cast<int>(meshes.size())) {
      const Mesh& src = *meshes[static_cast<std::size_t>(g.mesh)];
      const Mat4 m = modelTransform(n);
      // The inverse transpose keeps normals at right angles to their surface when the scale is
      // uneven; they are normalised after it.
      const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
      // A negative determinant turns triangles inside out, so their last two corners are swapped
      // below: (0, 1, 2) is written as (0, 2, 1).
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
        // Numbers inside the source mesh shift by what is already there: with 4 materials written,
        // its material 1 becomes 5, while a negative one stays -1 for none.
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
    for (auto it = g.children.rbegin(); it != g.children.rend(); ++it) stack.push_back(*it);
  }
  if (!roots.empty()) out->name = nodes[static_cast<std::size_t>(roots.front())].name;
  return out;
}

namespace {
// Serves a Mesh named without a part: the whole scene as one mesh with the node transforms
// applied, where meshPart gives a single mesh without them.
std::shared_ptr<Mesh> loadMeshFile(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  if (ext != ".gltf" && ext != ".glb") throw std::runtime_error("meshes are read from .gltf or .glb files");
  return GltfModel::load(file)->flatten();
}

// "#3" is the model's fourth mesh, "#Chair" its mesh of that name.
std::shared_ptr<Mesh> meshPart(const GltfModel& model, const std::string& part) {
  // Up to nine digits are read as an index, which always fits unsigned long; one out of range is
  // an error and is not tried as a name. "7" thus means the eighth mesh, even if another is named
  // 7. Longer digit strings are compared with the names, and the first match wins.
  if (!part.empty() && part.find_first_not_of("0123456789") == std::string::npos && part.size() < 10) {
    const std::size_t i = std::stoul(part);
    if (i < model.meshes.size()) return model.meshes[i];
    throw std::runtime_error("the model has no mesh " + part + " (" + std::to_string(model.meshes.size()) + " meshes)");
  }
  for (const auto& m : model.meshes)
    if (m->name == part) return m;
  throw std::runtime_error("the model has no mesh named '" + part + "'");
}
}  // namespace

HUSH_REGISTER_ASSET_LOADER(GltfModel, GltfModel::load)
HUSH_REGISTER_ASSET_PART(GltfModel, Mesh, meshPart)

namespace {
// A part by index ("#2") or, where parts have names, by name ("#Walk").
template <class T>
std::shared_ptr<T> namedPart(const std::vector<T>& parts, const std::string& part, const char* what) {
  // The same rule as in meshPart, but the result is a copy, because clips and skins are held by
  // value where meshes are shared.
  if (!part.empty() && part.find_first_not_of("0123456789") == std::string::npos && part.size() < 10) {
    const std::size_t i = std::stoul(part);
    if (i < parts.size()) return std::make_shared<T>(parts[i]);
    throw std::runtime_error(std::string("the model has no ") + what + " " + part + " (" + std::to_string(parts.size()) +
                             ")");
  }
  for (const T& p : parts)
    if (p.name == part) return std::make_shared<T>(p);
  throw std::runtime_error(std::string("the model has no ") + what + " named '" + part + "'");
}
std::shared_ptr<GltfClip> clipPart(const GltfModel& m, const std::string& part) {
  return namedPart(m.clips, part, "animation");
}
std::shared_ptr<GltfSkin> skinPart(const GltfModel& m, const std::string& part) {
  return namedPart(m.skins, part, "skin");
}
}  // namespace

HUSH_REGISTER_ASSET_PART(GltfModel, GltfClip, clipPart)
HUSH_REGISTER_ASSET_PART(GltfModel, GltfSkin, skinPart)
HUSH_REGISTER_ASSET_LOADER(Mesh, loadMeshFile)

}  // namespace hush
