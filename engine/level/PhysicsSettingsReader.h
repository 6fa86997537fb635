#pragma once
// Reads the "physics" record of a level file (levels/README.md):
//
//   "physics": {
//     "layers": { "Wood": 8, "Tile": 9, "Shot": 12 },
//     "ignoreCollisions": [ ["Shot", "Shot"] ],
//     "ignoreRayLayer": "IgnoreRay",
//     "queriesHitTriggers": false,
//     "gravity": [0, -9.81, 0]
//   }

#include <nlohmann/json.hpp>

#include "engine/core/PhysicsSettings.h"

namespace hush {

// Throws reflect::LoadError whose text starts with the key at fault
// ("layers.Wood: ...").
PhysicsSettings readPhysicsSettings(const nlohmann::json& record);

// A layer written by its name. Throws reflect::LoadError.
int readLayerName(const nlohmann::json& name, const PhysicsSettings& settings);

// A scene object's "layer": a name the settings define, or a number 0..31.
// Throws reflect::LoadError.
int readObjectLayer(const nlohmann::json& value, const PhysicsSettings& settings);

}  // namespace hush
