// Operations that level data may call on scene objects themselves.
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

HUSH_REGISTER_TYPES(registerSceneObjectOperations) {
  registry.sceneObject()
      .call<bool>("SetActive", [](hush::SceneObject& o, bool v) { o.setActive(v); })
      .call("Destroy", [](hush::SceneObject& o) { o.world().destroy(o); });
}
