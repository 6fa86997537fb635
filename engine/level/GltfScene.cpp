/*
 * Turns a loaded model's node tree into a flat JSON list of scene object definitions, parents
 * before their children. A stack walk from the model's roots emits one entry per node, and each
 * entry gets its definition from the node's name, placement, mesh, skin and extras. Extras are
 * checked strictly: an unknown key, or a wrong type in the fields read here, throws
 * std::runtime_error naming the node, so no partial list is returned.
 */
#include "engine/level/GltfScene.h"

#include <stdexcept>
#include <vector>

namespace hush {
namespace {

using Json = nlohmann::json;

// Keys a node's extras may hold. The unknown-key message below spells out the same list by hand,
// so change both together.
const char* const kExtrasKeys[] = {"tag",       "layer",    "active",    "components", "template",
                                   "overrides", "collider", "isTrigger", "material"};

// Node 4 named Door gives nodes[4] "Door"; a nameless node gives just nodes[4].
std::string nodeLabel(const GltfModel& model, std::size_t i) {
  const std::string& name = model.nodes[i].name;
  return "nodes[" + std::to_string(i) + "]" + (name.empty() ? "" : " \"" + name + "\"");
}

Json vec3(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }

// Rotation is left out here; the caller puts it beside the definition as a quaternion.
Json definitionOf(const GltfModel& model, std::size_t i, const std::string& modelPath) {
  const GltfNode& node = model.nodes[i];
  // Always throws, so the code after a failed check can rely on the checked condition.
  auto fault = [&](const std::string& what) { throw std::runtime_error(nodeLabel(model, i) + ": " + what); };
  Json def = Json::object();
  def["name"] = GltfModel::nodeName(node, static_cast<int>(i));
  def["position"] = vec3(node.translation);
  def["scale"] = vec3(node.scale);
  Json components = Json::array();
  std::string collider = "none";
  bool trigger = false;
  // Stays null when not given, and an explicit null in the extras counts the same.
  Json material;  // the renderer's material (a shared file's path, or fields)
  if (!node.extras.is_null()) {
    if (!node.extras.is_object()) fault("extras: expected an object of level data");
    for (auto it = node.extras.begin(); it != node.extras.end(); ++it) {
      const std::string& key = it.key();
      bool known = false;
      for (const char* k : kExtrasKeys) known |= key == k;
      if (!known)
        fault("extras." + key +
              ": unknown key (extras take tag, layer, active, components, template, overrides, collider, isTrigger, "
              "material)");
      if (key == "collider") {
        if (!it.value().is_string()) fault("extras.collider: expected \"box\", \"mesh\" or \"none\"");
        collider = it.value().get<std::string>();
        if (collider != "box" && collider != "mesh" && collider != "none")
          fault("extras.collider: expected \"box\", \"mesh\" or \"none\", got \"" + collider + "\"");
      } else if (key == "isTrigger") {
        if (!it.value().is_boolean()) fault("extras.isTrigger: expected true or false");
        trigger = it.value().get<bool>();
      } else if (key == "material") {
        material = it.value();
      } else if (key == "components") {
        if (!it.value().is_array()) fault("extras.components: expected a list of components");
        for (const Json& c : it.value()) components.push_back(c);
      } else {
        // Tag, layer, active, template and overrides are copied as they stand, with no type check
        // here.
        def[key] = it.value();
      }
    }
    // Checked after the loop, since overrides may be visited before template.
    if (def.contains("overrides") && !def.contains("template")) fault("extras.overrides: only with a template");
  }
  const bool hasMesh = node.mesh >= 0 && node.mesh < static_cast<int>(model.meshes.size());
  if (collider != "none" && !hasMesh) fault("extras.collider: the node has no mesh to take a collider from");
  if (!material.is_null() && !hasMesh) fault("extras.material: the node has no mesh to draw");
  if (hasMesh) {
    const std::string mesh = modelPath + "#" + std::to_string(node.mesh);
    Json renderer = {{"type", "MeshRenderer"}, {"mesh", mesh}};
    if (node.skin >= 0 && node.skin < static_cast<int>(model.skins.size())) {
      // Joints by path from the object that carries the model ('~').
      Json joints = Json::array();
      // Order follows the skin's joint list, which its inverseBind matrices also follow. A joint
      // at Armature/Hips becomes "~/Armature/Hips".
      for (int j : model.skins[static_cast<std::size_t>(node.skin)].joints) joints.push_back("~/" + model.nodePath(j));
      renderer = {{"type", "SkinnedMeshRenderer"},
                  {"mesh", mesh},
                  {"skin", modelPath + "#" + std::to_string(node.skin)},
                  {"joints", joints}};
    }
    if (!material.is_null()) renderer["material"] = material;
    // The renderer goes ahead of components from the extras; a collider goes after them.
    components.insert(components.begin(), renderer);
    if (collider == "box") {
      // Bounds are the mesh's own, without the node's scale. Min (-1, 0, -1) and max (1, 2, 1)
      // give center (0, 1, 0) and size (2, 2, 2).
      const MeshBounds b = model.meshes[static_cast<std::size_t>(node.mesh)]->bounds();
      components.push_back(Json{{"type", "BoxCollider"},
                                {"center", vec3((b.min + b.max) * 0.5f)},
                                {"size", vec3(b.max - b.min)},
                                {"isTrigger", trigger}});
    } else if (collider == "mesh") {
      components.push_back(Json{{"type", "MeshCollider"}, {"mesh", mesh}, {"isTrigger", trigger}});
    }
  }
  if (!components.empty()) def["components"] = std::move(components);
  return def;
}

}  // namespace

Json gltfSceneDefinitions(const GltfModel& model, const std::string& modelPath) {
  Json out = Json::array();
  // Depth first without recursion; node trees were checked to be trees.
  std::vector<std::pair<int, int>> stack;  // node, parent entry
  // Pushed in reverse so that the first root is popped first; children below are treated likewise.
  for (auto it = model.roots.rbegin(); it != model.roots.rend(); ++it) stack.push_back({*it, -1});
  while (!stack.empty()) {
    const auto [node, parent] = stack.back();
    stack.pop_back();
    const auto i = static_cast<std::size_t>(node);
    const Quat& q = model.nodes[i].rotation;
    out.push_back(Json{{"node", node},
                       {"parent", parent},
                       {"definition", definitionOf(model, i, modelPath)},
                       {"rotation", Json::array({q.x, q.y, q.z, q.w})}});
    // Parent is an index into the output list, not a node index. If root node 3 has children 5 and
    // 7, it is entry 0 with parent -1, and both children get parent 0.
    const int entry = static_cast<int>(out.size()) - 1;
    const auto& children = model.nodes[i].children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, entry});
  }
  return out;
}

}  // namespace hush
