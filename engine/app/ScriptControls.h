#pragma once
// The on-screen controls that input scripts work in touch mode and that only
// the game knows by name: the interaction button that `use` taps. The game
// sets a finder; the engine's script driver asks it when it needs one.

#include <functional>

namespace hush {
class SceneObject;
class World;
}  // namespace hush

namespace hush::app {

class ScriptControls {
 public:
  using Finder = std::function<SceneObject*(const World&)>;

  static bool setInteractionButton(Finder finder);
  // Null when the game set none or it finds none.
  static SceneObject* interactionButton(const World& world);
};

}  // namespace hush::app
