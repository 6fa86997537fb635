#pragma once
// A glTF model placed in a level becomes a tree of scene objects, one per
// node of its default scene. Each node's placement, mesh and custom
// properties ("extras", e.g. Blender's custom properties) turn into an
// object definition of level data:
//
//   "extras": { "tag": "Door", "layer": "Wood", "collider": "box",
//               "components": [ { "type": "Door", "openAngle": 95 } ] }
//
// Keys of extras: tag, layer, active, components, template, overrides (as in
// level.json), collider ("box", "mesh" or "none"; default none), isTrigger,
// and material (the node renderer's material: "materials/wood.json" or fields,
// which tint the mesh's own).

#include <string>

#include <nlohmann/json.hpp>

#include "engine/level/GltfModel.h"

namespace hush {

// The definitions in tree order (parents first), each
//   { "node": i, "parent": index into this list or -1, "definition": {...},
//     "rotation": [x, y, z, w] }
// with "mesh" asset paths written as "<modelPath>#<mesh index>". Throws
// std::runtime_error "nodes[3] \"Table\": extras.collider: ..." for bad extras.
nlohmann::json gltfSceneDefinitions(const GltfModel& model, const std::string& modelPath);

}  // namespace hush
