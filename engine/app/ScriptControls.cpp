/*
 * Keeps one process-wide finder, which a later setInteractionButton replaces, and asks it on every
 * call instead of remembering the button.
 */
#include "engine/app/ScriptControls.h"

#include <utility>

namespace hush::app {
namespace {

ScriptControls::Finder& interaction() {
  static ScriptControls::Finder finder;
  return finder;
}

}  // namespace

bool ScriptControls::setInteractionButton(Finder finder) {
  interaction() = std::move(finder);
  return true;
}

SceneObject* ScriptControls::interactionButton(const World& world) {
  return interaction() ? interaction()(world) : nullptr;
}

}  // namespace hush::app
