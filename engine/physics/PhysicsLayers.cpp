/*
 * Reads a layer name or list of names into a bit mask, resolved against the world's physics
 * settings.
 */
#include "engine/physics/PhysicsLayers.h"

#include "engine/core/World.h"
#include "engine/level/PhysicsSettingsReader.h"

namespace hush::reflect {

void Codec<LayerSet>::read(LayerSet& v, const Json& j, ReadContext& ctx) {
  const PhysicsSettings& settings = ctx.world().physicsSettings();
  if (j.is_string()) {
    v.bits = physics::layerBit(readLayerName(j, settings));
    return;
  }
  if (!j.is_array()) throw LoadError("expected a layer name or a list of layer names, got " + describeJson(j));
  // Built apart so a bad entry leaves v unchanged; layers 1 and 3 give 10, an empty list 0.
  LayerSet out;
  for (std::size_t i = 0; i < j.size(); ++i) {
    try {
      out.bits |= physics::layerBit(readLayerName(j[i], settings));
    } catch (const LoadError& e) {
      throw e.within("[" + std::to_string(i) + "]");
    }
  }
  v = out;
}

}  // namespace hush::reflect
