/*
 * Turns trigger contacts into the registered event: a contact whose other object is missing or not
 * tagged Player is dropped, and others invoke onCollide.
 */
#include "game/world/ObjectCollisionHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/reflect/TypeRegistry.h"

void ObjectCollisionHandler::onTriggerBegin(const hush::Contact& contact) {
  if (contact.otherObject && contact.otherObject->compareTag("Player")) onCollide.invoke();
}

HUSH_REGISTER_TYPES(registerObjectCollisionHandler) {
  registry.component<ObjectCollisionHandler>("ObjectCollisionHandler")
      .field("onCollide", &ObjectCollisionHandler::onCollide);
}
