/*
 * Walks the parsed JSON of a glTF model and throws at the first value that would lead a reader out
 * of range, naming where it stands. check runs the passes in a fixed order: nesting and numbers
 * first, then buffers, accessors, materials, meshes, nodes, skins and animations. Later passes
 * lean on earlier ones, as the accessor pass reads view sizes and strides that checkBuffers has
 * already tested. The passes share no state but the JSON itself, which stays unchanged.
 */
#include "engine/level/GltfCheck.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace hush::gltf {
namespace {

using Json = nlohmann::json;

// Offsets, lengths and counts above this are refused, so that sums and
// products of them (strides are at most 252) stay far inside 64 bits.
constexpr std::uint64_t kMaxSize = std::uint64_t(1) << 40;

[[noreturn]] void fault(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

// A missing key counts as an empty list, returned by reference to one static value so that callers
// can loop without a test. Each element is proved an object here, because contains on a JSON value
// that isn't an object just says no, and a wrong element would pass as one with no fields.
const Json& arrayOf(const Json& g, const char* key) {
  static const Json empty = Json::array();
  if (!g.contains(key)) return empty;
  const Json& a = g[key];
  if (!a.is_array()) fault(key, "expected a list");
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!a[i].is_object()) fault(std::string(key) + "[" + std::to_string(i) + "]", "expected an object");
  return a;
}

// Gives 0 for a missing key or a value that is no list, so an index checked against it is then
// refused. It doesn't look at the elements, unlike arrayOf.
std::size_t countOf(const Json& g, const char* key) { return g.contains(key) && g[key].is_array() ? g[key].size() : 0; }

// A whole number 0..limit-1: an index into a list of `what`s.
void indexValue(const Json& v, const std::string& field, std::size_t limit, const char* what, const std::string& where) {
  // The type is tested before the value is read, because get throws its own error on a string or
  // object. With a limit of 3, the values 0, 1 and 2 pass, -1 and 1.0 fail here, and 3 fails
  // below; a limit of 0 refuses everything.
  if (!v.is_number_integer() || v.get<long long>() < 0) fault(where, field + ": expected an index, got " + v.dump());
  if (v.get<unsigned long long>() >= limit)
    fault(where, field + ": " + what + " " + v.dump() + " does not exist (" + std::to_string(limit) + " " + what +
                     (limit == 1 ? "" : "s") + ")");
}

// An optional index under key.
void index(const Json& obj, const char* key, std::size_t limit, const char* what, const std::string& where) {
  if (obj.contains(key)) indexValue(obj[key], key, limit, what, where);
}

// Checks a byte offset, length or count without returning it; sizeValue reads it afterwards. An
// absent key passes unless required is set.
void size(const Json& obj, const char* key, const std::string& where, bool required = false) {
  if (!obj.contains(key)) {
    if (required) fault(where, std::string(key) + ": missing");
    return;
  }
  const Json& v = obj[key];
  if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<unsigned long long>() > kMaxSize)
    fault(where, std::string(key) + ": expected a size from 0 to 2^40, got " + v.dump());
}

// Only for fields that size has passed, as it tests no type. An absent key reads as 0, which is
// glTF's default for byte offsets.
std::uint64_t sizeValue(const Json& obj, const char* key) {
  return obj.contains(key) ? obj[key].get<std::uint64_t>() : 0;
}

std::string at(const char* array, std::size_t i) { return std::string(array) + "[" + std::to_string(i) + "]"; }

void checkBuffers(const Json& g) {
  const Json& buffers = arrayOf(g, "buffers");
  for (std::size_t i = 0; i < buffers.size(); ++i) size(buffers[i], "byteLength", at("buffers", i), true);
  const Json& views = arrayOf(g, "bufferViews");
  for (std::size_t i = 0; i < views.size(); ++i) {
    const Json& v = views[i];
    const std::string where = at("bufferViews", i);
    if (!v.contains("buffer")) fault(where, "buffer: missing");
    index(v, "buffer", buffers.size(), "buffer", where);
    size(v, "byteOffset", where);
    size(v, "byteLength", where, true);
    if (v.contains("byteStride")) {
      const Json& s = v["byteStride"];
      if (!s.is_number_integer() || s.get<long long>() < 4 || s.get<long long>() > 252)
        fault(where, "byteStride: expected 4 to 252, got " + s.dump());
    }
    // Both terms are at most 2^40, so the sum can't wrap. A view at offset 100 with length 50 ends
    // at 150 and fits a buffer of 150 bytes but not one of 149. The buffer lookup needs the index
    // check above.
    const std::uint64_t end = sizeValue(v, "byteOffset") + sizeValue(v, "byteLength");
    const std::uint64_t have = sizeValue(buffers[v["buffer"].get<std::size_t>()], "byteLength");
    if (end > have)
      fault(where, "runs to byte " + std::to_string(end) + " of a buffer of " + std::to_string(have) + " bytes");
  }
}

// Bytes in one component of the given glTF componentType; 0 marks a type that isn't known, which
// checkAccessors refuses.
int componentSize(int type) {
  switch (type) {
    case 5120:
    case 5121:
      return 1;
    case 5122:
    case 5123:
      return 2;
    case 5125:
    case 5126:
      return 4;
    default:
      return 0;
  }
}

int componentCount(const std::string& type) {
  if (type == "SCALAR") return 1;
  if (type == "VEC2") return 2;
  if (type == "VEC3") return 3;
  if (type == "VEC4" || type == "MAT2") return 4;
  if (type == "MAT3") return 9;
  if (type == "MAT4") return 16;
  return 0;
}

// Needs checkBuffers to have run: strides and lengths of the views are read here without testing
// their type.
void checkAccessors(const Json& g) {
  const Json& accessors = arrayOf(g, "accessors");
  const Json& views = arrayOf(g, "bufferViews");
  for (std::size_t i = 0; i < accessors.size(); ++i) {
    const Json& a = accessors[i];
    const std::string where = at("accessors", i);
    if (a.contains("sparse")) fault(where, "sparse: sparse accessors are not supported");
    if (!a.contains("bufferView")) fault(where, "bufferView: missing (accessors without data are not supported)");
    index(a, "bufferView", views.size(), "buffer view", where);
    size(a, "byteOffset", where);
    size(a, "count", where, true);
    if (sizeValue(a, "count") == 0) fault(where, "count: must be at least 1");
    const int csize = a.contains("componentType") && a["componentType"].is_number_integer()
                          ? componentSize(a["componentType"].get<int>())
                          : 0;
    if (!csize) fault(where, "componentType: expected 5120, 5121, 5122, 5123, 5125 or 5126");
    const int comps = a.contains("type") && a["type"].is_string() ? componentCount(a["type"].get<std::string>()) : 0;
    if (!comps) fault(where, "type: expected SCALAR, VEC2, VEC3, VEC4, MAT2, MAT3 or MAT4");
    const Json& view = views[a["bufferView"].get<std::size_t>()];
    const std::uint64_t element = std::uint64_t(comps) * std::uint64_t(csize);
    // A view without byteStride holds its elements tightly packed, so the stride is the element's
    // own size, such as 12 bytes for a VEC3 of floats.
    const std::uint64_t stride = view.contains("byteStride") ? view["byteStride"].get<std::uint64_t>() : element;
    if (stride < element)
      fault(where,
            "elements of " + std::to_string(element) + " bytes do not fit a stride of " + std::to_string(stride));
    // The last element takes only its own bytes, not a full stride. Three VEC3 floats at offset 4
    // with stride 16 end at 4 + 2 * 16 + 12 = 48. The count is at least 1 by now, so count - 1
    // doesn't wrap, and the product stays under 2^48.
    const std::uint64_t end = sizeValue(a, "byteOffset") + (sizeValue(a, "count") - 1) * stride + element;
    if (end > sizeValue(view, "byteLength"))
      fault(where, "count " + std::to_string(sizeValue(a, "count")) + " runs to byte " + std::to_string(end) +
                       " of a buffer view of " + std::to_string(sizeValue(view, "byteLength")) + " bytes");
  }
}

void checkTextureRef(const Json& holder, const char* key, std::size_t textures, const std::string& where) {
  if (!holder.contains(key)) return;
  if (!holder[key].is_object()) fault(where, std::string(key) + ": expected an object");
  index(holder[key], "index", textures, "texture", where + "." + key);
}

void checkMaterialsAndImages(const Json& g) {
  const std::size_t views = countOf(g, "bufferViews");
  const Json& images = arrayOf(g, "images");
  for (std::size_t i = 0; i < images.size(); ++i) index(images[i], "bufferView", views, "buffer view", at("images", i));
  const Json& textures = arrayOf(g, "textures");
  for (std::size_t i = 0; i < textures.size(); ++i) {
    index(textures[i], "source", images.size(), "image", at("textures", i));
    index(textures[i], "sampler", countOf(g, "samplers"), "sampler", at("textures", i));
  }
  const Json& materials = arrayOf(g, "materials");
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const Json& m = materials[i];
    const std::string where = at("materials", i);
    for (const char* key : {"normalTexture", "occlusionTexture", "emissiveTexture"})
      checkTextureRef(m, key, textures.size(), where);
    if (m.contains("pbrMetallicRoughness")) {
      const Json& pbr = m["pbrMetallicRoughness"];
      if (!pbr.is_object()) fault(where, "pbrMetallicRoughness: expected an object");
      for (const char* key : {"baseColorTexture", "metallicRoughnessTexture"})
        checkTextureRef(pbr, key, textures.size(), where + ".pbrMetallicRoughness");
    }
  }
}

// Serves both a primitive's attributes and its morph targets: each maps a name such as POSITION to
// an accessor index, and whatever the name is, the index must exist.
void checkAttributes(const Json& holder, const char* key, std::size_t accessors, const std::string& where) {
  if (!holder.contains(key)) return;
  const Json& attrs = holder[key];
  if (!attrs.is_object()) fault(where, std::string(key) + ": expected a map of accessors");
  for (auto it = attrs.begin(); it != attrs.end(); ++it)
    indexValue(it.value(), std::string(key) + "." + it.key(), accessors, "accessor", where);
}

void checkMeshes(const Json& g) {
  const std::size_t accessors = countOf(g, "accessors");
  const Json& meshes = arrayOf(g, "meshes");
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const std::string where = label(g, "meshes", i);
    if (!meshes[i].contains("primitives") || !meshes[i]["primitives"].is_array())
      fault(where, "primitives: expected a list");
    const Json& prims = meshes[i]["primitives"];
    for (std::size_t p = 0; p < prims.size(); ++p) {
      const std::string pw = where + ": primitives[" + std::to_string(p) + "]";
      const Json& prim = prims[p];
      if (!prim.is_object()) fault(pw, "expected an object");
      checkAttributes(prim, "attributes", accessors, pw);
      index(prim, "indices", accessors, "accessor", pw);
      index(prim, "material", countOf(g, "materials"), "material", pw);
      if (prim.contains("targets")) {
        if (!prim["targets"].is_array()) fault(pw, "targets: expected a list");
        for (std::size_t t = 0; t < prim["targets"].size(); ++t) {
          // checkAttributes looks its map up by key, so the target is wrapped in an object under a
          // key of its own.
          const Json one = {{"target", prim["targets"][t]}};
          checkAttributes(one, "target", accessors, pw + ".targets[" + std::to_string(t) + "]");
        }
      }
    }
  }
}

// Reads an optional list of indices, each one checked; an absent key gives an empty list.
// Duplicates are kept, and a caller that minds them tests for them.
std::vector<long long> indexList(const Json& obj, const char* key, std::size_t limit, const char* what,
                                 const std::string& where) {
  std::vector<long long> out;
  if (!obj.contains(key)) return out;
  const Json& list = obj[key];
  if (!list.is_array()) fault(where, std::string(key) + ": expected a list of indices");
  for (std::size_t i = 0; i < list.size(); ++i) {
    indexValue(list[i], std::string(key) + "[" + std::to_string(i) + "]", limit, what, where);
    out.push_back(list[i].get<long long>());
  }
  return out;
}

// Builds the parent of each node from the child lists, then proves that the result is a set of
// trees no deeper than kMaxNodeDepth, so later walks up or down the nodes are sure to end.
void checkNodes(const Json& g) {
  const Json& nodes = arrayOf(g, "nodes");
  const std::size_t n = nodes.size();
  std::vector<long long> parent(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string where = label(g, "nodes", i);
    index(nodes[i], "mesh", countOf(g, "meshes"), "mesh", where);
    index(nodes[i], "skin", countOf(g, "skins"), "skin", where);
    index(nodes[i], "camera", countOf(g, "cameras"), "camera", where);
    const std::vector<long long> children = indexList(nodes[i], "children", n, "node", where);
    for (std::size_t c = 0; c < children.size(); ++c) {
      const std::size_t child = static_cast<std::size_t>(children[c]);
      const std::string cw = where + ": children[" + std::to_string(c) + "]";
      if (child == i) fault(cw, "node " + std::to_string(i) + " cannot be its own child");
      // This also catches a node listed twice under the same parent, since the first mention has
      // already set its parent.
      if (parent[child] >= 0)
        fault(cw, "node " + std::to_string(child) + " is already a child of " +
                      label(g, "nodes", static_cast<std::size_t>(parent[child])));
      parent[child] = static_cast<long long>(i);
    }
    for (const char* key : {"translation", "rotation", "scale", "matrix"}) {
      if (!nodes[i].contains(key)) continue;
      const Json& v = nodes[i][key];
      // The first letter tells the keys apart: translation and scale take 3 numbers, rotation 4
      // and matrix 16.
      const std::size_t want = key[0] == 't' || key[0] == 's' ? 3 : key[0] == 'r' ? 4 : 16;
      bool ok = v.is_array() && v.size() == want;
      for (std::size_t k = 0; ok && k < v.size(); ++k) ok = v[k].is_number();
      if (!ok) fault(where, std::string(key) + ": expected " + std::to_string(want) + " numbers");
    }
  }
  // With one parent each, a cycle is a walk up that meets itself. Depths are
  // found once per node, walking up to the first node already known.
  std::vector<int> depth(n, 0);
  // Marks the nodes of the current walk, whose depth is still 0; without it a cycle would be
  // followed forever.
  std::vector<char> onPath(n, 0);
  std::vector<std::size_t> chain;
  for (std::size_t i = 0; i < n; ++i) {
    chain.clear();
    for (std::size_t up = i; depth[up] == 0;) {
      if (onPath[up]) fault(label(g, "nodes", up), "children: the node is its own ancestor (a cycle)");
      onPath[up] = 1;
      chain.push_back(up);
      if (parent[up] < 0) break;
      up = static_cast<std::size_t>(parent[up]);
    }
    // Runs from the top of the chain down, so a parent's depth is known before its child's. If
    // node 0 lies under 1 and 1 under 2, the chain is 0, 1, 2 and their depths come out as 3, 2,
    // 1.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      depth[*it] = parent[*it] < 0 ? 1 : depth[static_cast<std::size_t>(parent[*it])] + 1;
      onPath[*it] = 0;
      if (depth[*it] > kMaxNodeDepth)
        fault(label(g, "nodes", *it), "nested deeper than " + std::to_string(kMaxNodeDepth) + " nodes");
    }
  }
  // A scene may list only parentless nodes; otherwise a walk from the roots could visit a subtree
  // twice.
  const Json& scenes = arrayOf(g, "scenes");
  for (std::size_t s = 0; s < scenes.size(); ++s)
    for (long long root : indexList(scenes[s], "nodes", n, "node", at("scenes", s)))
      if (parent[static_cast<std::size_t>(root)] >= 0)
        fault(at("scenes", s), "nodes: " + label(g, "nodes", static_cast<std::size_t>(root)) +
                                   " is a child of another node, not a root");
  index(g, "scene", scenes.size(), "scene", "scene");
}

void checkSkinsAndAnimations(const Json& g) {
  const std::size_t nodes = countOf(g, "nodes"), accessors = countOf(g, "accessors");
  const Json& skins = arrayOf(g, "skins");
  for (std::size_t i = 0; i < skins.size(); ++i) {
    const std::string where = label(g, "skins", i);
    // indexList gives an empty list for an absent joints key, so that case is refused along with a
    // list that is empty.
    if (indexList(skins[i], "joints", nodes, "node", where).empty())
      fault(where, "joints: expected at least one joint");
    index(skins[i], "inverseBindMatrices", accessors, "accessor", where);
    index(skins[i], "skeleton", nodes, "node", where);
  }
  const Json& animations = arrayOf(g, "animations");
  for (std::size_t i = 0; i < animations.size(); ++i) {
    const std::string where = label(g, "animations", i);
    const Json& a = animations[i];
    const Json& samplers = arrayOf(a, "samplers");
    for (std::size_t s = 0; s < samplers.size(); ++s) {
      const std::string sw = where + ": samplers[" + std::to_string(s) + "]";
      index(samplers[s], "input", accessors, "accessor", sw);
      index(samplers[s], "output", accessors, "accessor", sw);
    }
    const Json& channels = arrayOf(a, "channels");
    for (std::size_t c = 0; c < channels.size(); ++c) {
      const std::string cw = where + ": channels[" + std::to_string(c) + "]";
      index(channels[c], "sampler", samplers.size(), "sampler", cw);
      if (!channels[c].contains("target") || !channels[c]["target"].is_object())
        fault(cw, "target: expected an object");
      index(channels[c]["target"], "node", nodes, "node", cw + ".target");
    }
  }
}

// Readers of glTF walk values recursively; a file is refused long before
// its nesting could matter. Placements, factors and extras are read as floats:
// a number beyond a float's range is refused, not cast.
void checkValues(const Json& g) {
  constexpr std::size_t kMaxNesting = 64;
  // An explicit stack keeps the walk itself from recursing on deep input. The root counts as level
  // 1, and each list or object adds one.
  std::vector<std::pair<const Json*, std::size_t>> stack{{&g, 1}};
  while (!stack.empty()) {
    auto [v, d] = stack.back();
    stack.pop_back();
    if (d > kMaxNesting) fault("glTF", "values nested deeper than " + std::to_string(kMaxNesting) + " levels");
    // The comparison is negated so that a NaN fails too. Integers need no test, as 64 bits stay
    // within a float's range.
    if (v->is_number_float() && !(std::fabs(v->get<double>()) <= std::numeric_limits<float>::max()))
      fault("glTF", "the number " + v->dump() + " is beyond a float's range");
    if (v->is_structured())
      for (const Json& child : *v) stack.push_back({&child, d + 1});
  }
}

}  // namespace

// Callers must have made sure that array exists in g as a list of objects and that i is below its
// size, because nothing is tested here. The name comes from the file, so it is cut at 40 bytes and
// its control characters become spaces.
std::string label(const Json& g, const char* array, std::size_t i) {
  std::string out = at(array, i);
  const Json& a = g[array];
  if (a[i].contains("name") && a[i]["name"].is_string()) {
    std::string name = a[i]["name"].get<std::string>();
    if (name.size() > 40) name = name.substr(0, 40) + "...";
    for (char& c : name)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';  // one line, whatever the file holds
    out += " \"" + name + "\"";
  }
  return out;
}

void check(const Json& g) {
  if (!g.is_object()) fault("glTF", "expected a JSON object");
  // Comes before the other passes because their messages dump values, which recurses into them.
  checkValues(g);
  checkBuffers(g);
  checkAccessors(g);
  checkMaterialsAndImages(g);
  checkMeshes(g);
  checkNodes(g);
  checkSkinsAndAnimations(g);
}

}  // namespace hush::gltf
