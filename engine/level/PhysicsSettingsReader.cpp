/*
 * Turns the JSON physics record of a level into a PhysicsSettings value that starts from its
 * defaults, and looks up layers for other level data. The layer names are read first, because
 * ignored pairs and the ignored ray layer may refer to them. A problem is thrown as a LoadError,
 * and the enclosing readers add their key or index as it passes outwards, so the final text tells
 * where in the record the fault lies. The settings are returned by value, so a failed read leaves
 * the caller with no half-filled result.
 */
#include "engine/level/PhysicsSettingsReader.h"

#include <array>

#include "engine/reflect/Codec.h"

namespace hush {
namespace {

using reflect::describeJson;
using reflect::Json;
using reflect::LoadError;

// A string goes through the names in s, so s must already hold the level's layers; anything else
// has to be an integer in range. A number needs no name: 20 is accepted even if layer 20 is
// unnamed, while 8.0 is refused because JSON stores it as a float.
int layerOf(const Json& v, const PhysicsSettings& s) {
  if (v.is_string()) return readLayerName(v, s);
  if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() >= PhysicsSettings::kLayerCount)
    throw LoadError("expected a layer name or a whole number from 0 to 31, got " + describeJson(v));
  return v.get<int>();
}

void readLayers(const Json& map, PhysicsSettings& s) {
  if (!map.is_object()) throw LoadError("expected a map from layer names to numbers 0..31, got " + describeJson(map));
  for (auto it = map.begin(); it != map.end(); ++it) {
    const std::string& name = it.key();
    const Json& v = it.value();
    try {
      if (name.empty()) throw LoadError("a layer name cannot be empty");
      if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() >= PhysicsSettings::kLayerCount)
        throw LoadError("expected a whole number from 0 to 31, got " + describeJson(v));
      // Replaces whatever name the slot had, built-in names included. Two entries with the same
      // number overwrite each other here unnoticed, which is why the map is walked again below.
      auto& slot = s.layerNames[v.get<std::size_t>()];
      slot = name;
    } catch (const LoadError& e) {
      throw e.within("." + name);
    }
  }
  // One name per layer...
  std::array<std::string, PhysicsSettings::kLayerCount> writtenAs;
  for (auto it = map.begin(); it != map.end(); ++it) {
    // The conversion and the index need no check because the first loop has refused values outside
    // 0..31.
    std::string& first = writtenAs[it.value().get<std::size_t>()];
    // An empty string marks a number not yet taken, which works because empty names were refused
    // above. With "Tile": 8 and "Wood": 8, the second entry visited finds the first one's name in
    // slot 8 and throws.
    if (!first.empty())
      throw LoadError("." + it.key() + ": layer " + std::to_string(it.value().get<int>()) + " is named both " + first +
                      " and " + it.key());
    first = it.key();
  }
  // ... and one layer per name, the built-in names included.
  for (int a = 0; a < PhysicsSettings::kLayerCount; ++a)
    for (int b = a + 1; b < PhysicsSettings::kLayerCount; ++b) {
      // Unnamed layers are skipped, as many slots may be empty at once. A clash arises when the
      // map gives a built-in name to a new number while its old slot still bears it.
      const std::string& na = s.layerNames[static_cast<std::size_t>(a)];
      if (!na.empty() && na == s.layerNames[static_cast<std::size_t>(b)])
        throw LoadError("." + na + ": the name is given to layers " + std::to_string(a) + " and " + std::to_string(b));
    }
}

void readIgnoredPairs(const Json& list, PhysicsSettings& s) {
  if (!list.is_array()) throw LoadError("expected a list of layer pairs [\"A\", \"B\"], got " + describeJson(list));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& pair = list[i];
    try {
      if (!pair.is_array() || pair.size() != 2)
        throw LoadError("expected a pair of layers [\"A\", \"B\"], got " + describeJson(pair));
      // Both entries may name the same layer: ["Shot", "Shot"] stops Shot from colliding with
      // itself.
      s.setCollision(layerOf(pair[0], s), layerOf(pair[1], s), false);
    } catch (const LoadError& e) {
      throw e.within("[" + std::to_string(i) + "]");
    }
  }
}

}  // namespace

int readLayerName(const Json& name, const PhysicsSettings& settings) {
  if (!name.is_string()) throw LoadError("expected a layer name, got " + describeJson(name));
  const int layer = settings.layerNamed(name.get<std::string>());
  if (layer < 0)
    throw LoadError("unknown layer '" + name.get<std::string>() + "' (the level's layers: " + settings.namedLayers() +
                    ")");
  return layer;
}

PhysicsSettings readPhysicsSettings(const Json& record) {
  if (!record.is_object()) throw LoadError("expected a record of physics settings, got " + describeJson(record));
  // Unknown keys are refused before anything is read, so a misspelt key gives an error instead of
  // quietly leaving a default in place.
  for (auto it = record.begin(); it != record.end(); ++it) {
    const std::string& k = it.key();
    if (k != "layers" && k != "ignoreCollisions" && k != "ignoreRayLayer" && k != "queriesHitTriggers" &&
        k != "gravity")
      throw LoadError(
          "unknown key '" + k +
          "' (physics settings have layers, ignoreCollisions, ignoreRayLayer, queriesHitTriggers, gravity)");
  }
  PhysicsSettings s;
  auto within = [&](const char* key, auto&& read) {
    // An absent key keeps the default. The test is also needed because operator[] on a const JSON
    // object must not be given a missing key.
    if (!record.contains(key)) return;
    try {
      read(record[key]);
    } catch (const LoadError& e) {
      throw e.within(std::string(".") + key);
    }
  };
  // Names first: the other keys refer to layers by name.
  within("layers", [&](const Json& v) { readLayers(v, s); });
  within("ignoreCollisions", [&](const Json& v) { readIgnoredPairs(v, s); });
  within("ignoreRayLayer", [&](const Json& v) { s.ignoreRayLayer = layerOf(v, s); });
  within("queriesHitTriggers", [&](const Json& v) {
    if (!v.is_boolean()) throw LoadError("expected true or false, got " + describeJson(v));
    s.queriesHitTriggers = v.get<bool>();
  });
  // Fills the vector through a pointer to x, so it relies on x, y and z lying next to each other.
  within("gravity", [&](const Json& v) { reflect::readFloats(v, &s.gravity.x, 3, 3, "[x, y, z]"); });
  return s;
}

int readObjectLayer(const Json& value, const PhysicsSettings& settings) { return layerOf(value, settings); }

}  // namespace hush
